// Simulated units of App: the bundled files of the resources folder and documents opened with
// the program.
#include "app/App.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {
class SimFileError : public std::runtime_error {
public:
    explicit SimFileError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

bool hasSimExtension(const QString &fileName)
{
    return fileName.right(4).compare(QStringLiteral(".sim"), Qt::CaseInsensitive) == 0;
}

QString failureReason(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString failedFilesMessage(const QStringList &names)
{
    return QStringLiteral("These simulated Glintar files could not be loaded:\n") +
           names.join(QLatin1Char('\n'));
}
} // namespace

void App::LoadBundledSimGlintars()
{
    const QFileInfo resources(mEnv.resourcesFolder);
    // The folder is looked up through a link as well (QFileInfo follows symbolic links).
    const QFileInfo simFolder(QDir(mEnv.resourcesFolder).filePath(QStringLiteral("SimFiles")));
    if (mEnv.resourcesFolder.isEmpty() || !resources.isDir() || !simFolder.isDir()) {
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop,
                                  QStringLiteral("Error loading simulated Glintars, ''SimFiles'' "
                                                 "folder does not exist."));
        return;
    }
    // A snapshot of the listing, in name order: a JSON copy written beside a text-form file
    // while the walk goes on is not loaded in the same pass. Hidden entries are not listed.
    const QFileInfoList entries =
        QDir(simFolder.absoluteFilePath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList failed;
    for (const QFileInfo &entry : entries) {
        if (!hasSimExtension(entry.fileName()))
            continue;
        try {
            LoadSimulatedGlintar(entry.filePath());
        } catch (...) {
            failed << entry.fileName();
            VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + entry.filePath() +
                                                  QStringLiteral(" failed to load: ") +
                                                  failureReason(std::current_exception()));
        }
    }
    if (!failed.isEmpty() && mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Warning, failedFilesMessage(failed));
}

void App::LoadSimulatedGlintar(const QString &file)
{
    if (file.isEmpty())
        return;
    const GlintarPtr unit = Glintar::create(*mUnits, nullptr);
    mConnected.push_back(unit);
    try {
        QString reason;
        if (!unit->files().SimulatorLoad(file, false, &reason))
            throw SimFileError(reason.isEmpty() ? QStringLiteral("could not be read") : reason);
        unit->MarkSimulated(true);
        unit->Startup();
    } catch (...) {
        // No half-loaded unit stays behind: it leaves the registry (it was never listed) and
        // its panel, if the start-up made one, is closed.
        if (unit->menuContainer())
            unit->menuContainer()->close();
        const auto at = std::find(mConnected.begin(), mConnected.end(), unit);
        if (at != mConnected.end())
            mConnected.erase(at);
        mReleasedUnits.push_back(unit);
        throw;
    }
}

void App::Event_OpenDocument(const QString &file)
{
    if (hasSimExtension(QFileInfo(file).fileName()))
        LoadSimulatedGlintar(file);
}

void App::OpenDocuments(const QStringList &files)
{
    QStringList failed;
    bool any = false;
    for (const QString &file : files) {
        if (!hasSimExtension(QFileInfo(file).fileName()))
            continue;
        any = true;
        try {
            Event_OpenDocument(file);
        } catch (...) {
            failed << QFileInfo(file).fileName();
            VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + file +
                                                  QStringLiteral(" failed to load: ") +
                                                  failureReason(std::current_exception()));
        }
    }
    if (any)
        UpdateGLList();
    if (!failed.isEmpty() && mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Warning, failedFilesMessage(failed));
}
