/*
 * Builds the bug-report window and keeps its controls in place as the window changes size. The
 * constructor sets up the window, creates the controls, then fills in the tab titles, computer
 * name and product version. No Qt layout is used: place() records a rectangle and anchors for each
 * control at the 600 x 420 opening size, and applyPlacements() works out the real geometry from
 * those records. It runs once after construction and again on each resize and show event. Closing
 * by the Cancel button, Escape or the close box ends in CancelButton_Action().
 */
#include "bugreport/BugReporter.h"

#include "bugreport/BugReporterConfiguration.h"
#include "core/gui/PlainText.h"

#include <GlintarVersion.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {
// The recorded rectangles are measured against this size, and applyPlacements() subtracts it from
// the current size. Changing it means revising the coordinates passed to place() as well.
constexpr int kOpenWidth = 600;
constexpr int kOpenHeight = 420;
constexpr int kTimer1PeriodMs = 500;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    PlainText::setLabel(label, text);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLineEdit *makeField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

QPlainTextEdit *makeArea(QWidget *parent, const char *name)
{
    auto *area = new QPlainTextEdit(parent);
    area->setObjectName(QLatin1String(name));
    // Tab moves to the next control instead of typing a tab character, which keeps the focus chain
    // set in _CreateControls0() usable from the keyboard.
    area->setTabChangesFocus(true);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return area;
}

void makeBold(QLabel *label)
{
    // The font is changed on a copy, so it has to be set back on the label to take effect.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}
} // namespace

BugReporter::BugReporter(BugReporterEnvironment services, QWidget *parent)
    : QDialog(parent), mSvc(std::move(services))
{
    // CreateControls() has to come before the three _Open() calls, which use the control pointers
    // it sets. From here on the services are in mSvc; the parameter has been moved from.
    Layout();
    CreateControls();
    Tab_Open();
    iComputer_Open();
    iProduct_Open();
}

BugReporter::~BugReporter() = default;

void BugReporter::Layout()
{
    setWindowTitle(PlainText::caption(BugReporterConfiguration::kBugReporterTitle()));
    setObjectName(QStringLiteral("BugReporter"));
    // setWindowFlags() hides a window that is already showing, so this belongs before the first
    // show.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    // With the opening size as the minimum, the growth computed in applyPlacements() does not go
    // below zero, and stretched controls keep at least their recorded size.
    setMinimumSize(kOpenWidth, kOpenHeight);
    setMaximumSize(32000, 32000);
    resize(kOpenWidth, kOpenHeight);
    // There may be no primary screen; the window then keeps its default position. Otherwise its
    // centre is put at the centre of the area left free by panels and taskbars.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kOpenWidth / 2, kOpenHeight / 2));
    }
}

void BugReporter::CreateControls()
{
    _CreateControls0();
}

void BugReporter::_CreateControls0()
{
    using namespace BugReporterConfiguration;

    Status = makeLabel(this, "Status", QString());
    QFont small = Status->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Status->setFont(small);
    Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // No anchors: the label keeps this position, above the top edge of the window, whatever the
    // window's size.
    place(Status, 796, -32, 346, 20, 0);

    SendButton = new QPushButton(QStringLiteral("Send and Quit"), this);
    SendButton->setObjectName(QStringLiteral("SendButton"));
    SendButton->setDefault(true);
    place(SendButton, 460, 380, 120, 20, R | B);
    connect(SendButton, &QPushButton::clicked, this, &BugReporter::SendButton_Action);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimer1PeriodMs);
    connect(Timer1, &QTimer::timeout, this, &BugReporter::Timer1_Action);
    // Timeouts are delivered by the event loop, so starting the timer before the remaining
    // controls exist does not by itself let a tick reach a half-built window.
    Timer1->start();

    // Both an empty factory and a factory that returns nothing leave sock null, so code that uses
    // sock has to allow for that.
    std::unique_ptr<ReportTransport> transport = mSvc.makeTransport ? mSvc.makeTransport() : nullptr;
    if (transport) {
        // Ownership passes from the unique_ptr to the window through the Qt parent set on the next
        // line. Keeping the smart pointer as owner too would delete the transport twice.
        sock = transport.release();
        sock->setParent(this);
        sock->setObjectName(QStringLiteral("sock"));
        connect(sock, &ReportTransport::connected, this, &BugReporter::sock_Connected);
        connect(sock, &ReportTransport::error, this, &BugReporter::sock_Error);
        connect(sock, &ReportTransport::pageReceived, this, &BugReporter::sock_PageReceived);
    }

    Tab = new QTabWidget(this);
    Tab->setObjectName(QStringLiteral("Tab"));
    // The pages start without a parent; addTab() hands them to the tab widget, which then owns
    // them and the fields on them.
    auto *page0 = new QWidget;
    auto *page1 = new QWidget;
    Tab->addTab(page0, QStringLiteral("Description"));
    Tab->addTab(page1, QStringLiteral("Your Details"));
    Tab->setCurrentIndex(0);
    place(Tab, 763, 7, 560, 354, L | T | R | B);

    // Fields on a page are also given in window coordinates, not page coordinates;
    // applyPlacements() converts them.
    iCompany = makeField(page1, "iCompany");
    place(iCompany, 930, 82, 373, 22, L | T | R);
    LabelCompany = makeLabel(page1, "LabelCompany", kCompanyLabel());
    place(LabelCompany, 783, 83, 135, 20, L | T);
    iComputer = makeField(page1, "iComputer");
    place(iComputer, 930, 148, 373, 22, L | T | R);
    LabelComputer = makeLabel(page1, "LabelComputer", kComputer());
    place(LabelComputer, 783, 149, 135, 20, L | T);
    iProduct = makeField(page1, "iProduct");
    place(iProduct, 930, 181, 373, 22, L | T | R);
    LabelProduct = makeLabel(page1, "LabelProduct", kProduct());
    place(LabelProduct, 783, 182, 135, 20, L | T);
    iClassification = new QComboBox(page1);
    iClassification->setObjectName(QStringLiteral("iClassification"));
    place(iClassification, 930, 214, 373, 20, L | T | R);
    LabelClassification = makeLabel(page1, "LabelClassification", kClassification());
    place(LabelClassification, 783, 215, 135, 20, L | T);
    LabelComment = makeLabel(page1, "LabelComment", kCommentLabel());
    place(LabelComment, 783, 248, 135, 20, L | T);
    iComment = makeArea(page1, "iComment");
    place(iComment, 930, 247, 373, 97, L | T | R | B);

    CancelButton = new QPushButton(PlainText::caption(kCancel()), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, so with the focus here
    // Enter would press Cancel. Switched off, Send remains the default button.
    CancelButton->setAutoDefault(false);
    place(CancelButton, 911, 380, 95, 20, R | B);
    connect(CancelButton, &QPushButton::clicked, this, &BugReporter::CancelButton_Action);

    StepLabel = makeLabel(this, "StepLabel", kReproduce());
    place(StepLabel, 796, 75, 520, 20, L | R | B);
    iSteps = makeArea(this, "iSteps");
    place(iSteps, 796, 107, 520, 117, L | R | B);
    iEmail = makeField(this, "iEmail");
    place(iEmail, 139, 339, 245, 22, L | B);
    LabelEmail = makeLabel(this, "LabelEmail", kEmailLabel());
    LabelEmail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(LabelEmail, 20, 341, 107, 20, L | B);
    LabelName = makeLabel(this, "LabelName", kNameLabel());
    LabelName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(LabelName, 20, 309, 108, 20, L | B);
    iName = makeField(this, "iName");
    place(iName, 139, 307, 245, 22, L | B);
    Reason = makeLabel(this, "Reason", QStringLiteral("Reason..."));
    Reason->setWordWrap(true);
    Reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Reason, 20, 20, 520, 35, L | T | R);
    iDescription = makeArea(this, "iDescription");
    place(iDescription, 20, 103, 560, 160, L | T | R | B);
    StaticText4 = makeLabel(this, "StaticText4",
                            QStringLiteral("What were you trying to do when this happened? (Optional)"));
    makeBold(StaticText4);
    place(StaticText4, 20, 67, 560, 24, L | T | R);
    ContactInfo =
        makeLabel(this, "ContactInfo",
                  QStringLiteral("Contact information so we can follow up on this bug. (Optional)"));
    makeBold(ContactInfo);
    ContactInfo->setWordWrap(true);
    place(ContactInfo, 20, 275, 567, 20, L | R | B);
    THanks = makeLabel(this, "THanks", QStringLiteral("Thank you for helping us make better software!"));
    THanks->setWordWrap(true);
    place(THanks, 20, 381, 370, 18, L | B);

    // The focus order of the tab indexes: the window's own controls, the panel's fields after
    // the panel.
    const QList<QWidget *> order = {SendButton, Tab,          iCompany, iComputer, iProduct, iClassification,
                                    iComment,   CancelButton, iSteps,   iEmail,    iName,    iDescription};
    // Each call puts the second widget after the first, so the pairs must be linked from front to
    // back to form one chain.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    applyPlacements();
}

void BugReporter::place(QWidget *control, int left, int top, int width, int height, int anchors)
{
    // Only records the placement; nothing moves until applyPlacements() runs. The table holds
    // plain pointers, so a control deleted before the window must also be taken out of it.
    mPlacements.insert(control, Placement{QRect(left, top, width, height), anchors});
}

void BugReporter::applyPlacements()
{
    // Growth since the opening size. At 700 x 500, dx is 100 and dy is 80: the description area
    // grows from 560 x 160 to 660 x 240, and the Send button moves from (460, 380) to (560, 460).
    const int dx = width() - kOpenWidth;
    const int dy = height() - kOpenHeight;
    // The tab panel first: its page's place decides where the fields on it go.
    QList<QWidget *> controls = mPlacements.keys();
    // The hash returns its keys in no fixed order, so the window's direct children, the tab panel
    // among them, are moved to the front.
    std::stable_partition(controls.begin(), controls.end(),
                          [this](QWidget *w) { return w->parentWidget() == this; });
    for (QWidget *control : controls) {
        const Placement &p = mPlacements.value(control);
        // Works on a copy of the recorded rectangle, never on the current geometry, so repeated
        // resizing does not add up errors.
        QRect r = p.rect;
        // Anchored on both sides, a control stretches; on the right alone, it moves; otherwise its
        // horizontal place stays. The vertical rule below is the same with top and bottom.
        if ((p.anchors & L) && (p.anchors & R))
            r.setWidth(r.width() + dx);
        else if (p.anchors & R)
            r.translate(dx, 0);
        if ((p.anchors & T) && (p.anchors & B))
            r.setHeight(r.height() + dy);
        else if (p.anchors & B)
            r.translate(0, dy);
        // setGeometry() counts from the parent's corner, so a rectangle for a field on a page is
        // converted from window to page coordinates first.
        if (control->parentWidget() != this)
            r.moveTopLeft(control->parentWidget()->mapFrom(this, r.topLeft()));
        control->setGeometry(r);
    }
}

QRect BugReporter::windowRect(const QWidget *control) const
{
    // geometry() would be relative to the page for fields on the tab panel; mapTo() climbs through
    // the parents up to the window.
    return QRect(control->mapTo(this, QPoint(0, 0)), control->size());
}

void BugReporter::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    applyPlacements();
}

void BugReporter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The tab panel lays out its pages only once shown: place its fields again.
    applyPlacements();
}

void BugReporter::Tab_Open()
{
    // The indexes follow the order of the addTab() calls; these captions replace the titles given
    // there.
    Tab->setTabText(0, PlainText::caption(BugReporterConfiguration::kTabPanelDescription()));
    Tab->setTabText(1, PlainText::caption(BugReporterConfiguration::kTabPanelYourDetails()));
}

void BugReporter::iComputer_Open()
{
    // Without a source of facts the field stays empty.
    if (mSvc.facts)
        iComputer->setText(mSvc.facts->ComputerName());
}

void BugReporter::iProduct_Open()
{
    iProduct->setText(QString::fromUtf8(GlintarVersion::kLongVersion));
}

void BugReporter::CancelButton_Action()
{
    // The base class is named on purpose: a plain reject() would reach the override below, which
    // calls this method again without end.
    QDialog::reject();
}

void BugReporter::reject()
{
    CancelButton_Action();
}
