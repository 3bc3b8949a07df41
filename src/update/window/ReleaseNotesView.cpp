#include "update/window/ReleaseNotesView.h"

#include "update/window/ReleaseNotesDocument.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

ReleaseNotesView::ReleaseNotesView(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant ReleaseNotesView::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

void ReleaseNotesView::clearPage()
{
    ++mGeneration;
    clear();
}

void ReleaseNotesView::showPage(QByteArray page)
{
    const quint64 generation = ++mGeneration;
    QPointer<ReleaseNotesView> self(this);
    QCoreApplication *app = QCoreApplication::instance();
    QThread *worker = QThread::create([self, generation, app, page = std::move(page)] {
        std::unique_ptr<ReleaseNotesDocument> made = ReleaseNotesDocument::make(page);
        made->moveToThread(app->thread());
        QMetaObject::invokeMethod(
            app,
            [self, generation, document = made.release()] {
                std::unique_ptr<ReleaseNotesDocument> owned(document);
                if (!self || self->mGeneration != generation)
                    return; // closed, or another page asked for since
                // The view's first document is its own, and goes with the change.
                const QPointer<QTextDocument> previous = self->document();
                owned->setParent(self);
                self->setDocument(owned.release());
                if (previous && previous->parent() == self)
                    previous->deleteLater();
                emit self->pageShown();
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // A page still being made when the program quits is waited for: the thread must not outlive
    // the application object.
    connect(app, &QCoreApplication::aboutToQuit, worker, [worker] { worker->wait(); });
    worker->start(QThread::LowPriority);
}
