/*
 * Shows a unit's identity in read-only fields at fixed positions. The constructor only builds the
 * empty form; Event_Activate copies the values in from the unit, so the fields follow the unit at
 * each activation and not in between. The module box at the bottom depends on the unit having a
 * module serial number, and the window is shortened when it has none. Showing and activating both
 * put the window on the Window menu, which the base class takes it off when it hides.
 */
#include "windows/InfoWindow.h"

#include "core/gui/WindowMenu.h"
#include "device/GLHID.h"
#include "device/Glintar.h"
#include "platform/window/FrameHints.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kInfoWidth = 360;
constexpr int kInfoHeight = 428;
// Without the module box the window ends just above the box's place.
constexpr int kShortHeight = 272;

QLabel *infoLabel(QWidget *parent, const char *text, QRect bounds)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(bounds);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit *field(QWidget *parent, QRect bounds)
{
    auto *f = new QLineEdit(parent);
    f->setGeometry(bounds);
    f->setReadOnly(true);
    return f;
}

} // namespace

InfoWindow::InfoWindow(std::function<bool()> isQuitting, QWidget *parent)
    : HidingWindow(std::move(isQuitting), parent)
{
    setWindowTitle(QStringLiteral("Info"));
    // The flags name a title and a close button but no minimise or maximise button. They are set
    // before the first showing because changing the flags of a visible window hides it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(kInfoWidth, kInfoHeight);

    // Created in the order of the rows of the design; SW Version sits above HW Version.
    NameField = field(this, {120, 15, 220, 22});
    infoLabel(this, "Name", {20, 16, 88, 20});
    ModelField = field(this, {120, 49, 220, 22});
    infoLabel(this, "Model", {20, 49, 88, 20});
    DescriptionField = field(this, {120, 82, 220, 22});
    infoLabel(this, "Description", {20, 82, 88, 20});
    SerialNumberField = field(this, {120, 115, 220, 22});
    infoLabel(this, "Serial Number", {20, 115, 88, 20});
    HWVersionField = field(this, {120, 179, 220, 22});
    infoLabel(this, "HW Version", {20, 179, 88, 20});
    SWVersionField = field(this, {120, 147, 220, 22});
    infoLabel(this, "SW Version", {20, 147, 88, 20});

    SoftwareUpdateNoteStatic = new QLabel(QStringLiteral("SoftwareUpdateNote"), this);
    SoftwareUpdateNoteStatic->setGeometry(27, 245, 312, 16);
    // The label starts with a placeholder that the first activation replaces with one of three
    // notes.
    SoftwareUpdateNoteStatic->setTextFormat(Qt::PlainText);
    SoftwareUpdateNoteStatic->setWordWrap(true);
    QFont small = SoftwareUpdateNoteStatic->font();
    small.setPixelSize(10);
    SoftwareUpdateNoteStatic->setFont(small);

    infoLabel(this, "USB PID", {20, 211, 88, 20});
    USBPIDField = field(this, {120, 211, 61, 22});

    // The box's children are placed in window coordinates by the design; the box starts at
    // (20, 272), so each child sits that much further up and left inside it.
    remInfoBox = new QGroupBox(QStringLiteral("USB Enhancement Module"), this);
    const QPoint box(20, 272);
    remInfoBox->setGeometry(QRect(box, QSize(320, 135)));
    // Takes window coordinates and subtracts the corner of the box: (38, 369) becomes (18, 97)
    // inside it. The size is passed on unchanged.
    auto inBox = [&box](int x, int y, int w, int h) { return QRect(x - box.x(), y - box.y(), w, h); };
    infoLabel(remInfoBox, "HW Version", inBox(38, 369, 90, 20));
    infoLabel(remInfoBox, "Serial Number", inBox(39, 336, 90, 20));
    infoLabel(remInfoBox, "SW Version", inBox(39, 303, 90, 20));
    remHWVersionField = field(remInfoBox, inBox(140, 369, 179, 22));
    remSWVersionField = field(remInfoBox, inBox(141, 303, 179, 22));
    remSerialNumberField = field(remInfoBox, inBox(141, 336, 179, 22));
    // No full-screen mode (and, at a fixed size, no maximise) in any window manager.
    FrameHints::withoutFullScreen(this);
}

void InfoWindow::showEvent(QShowEvent *event)
{
    HidingWindow::showEvent(event);
    WindowMenu::AddWindow(this);
}

void InfoWindow::Event_Activate()
{
    // Holding the shared pointer for the whole refill keeps the unit alive until the last field is
    // set. With no unit the old contents stay.
    const std::shared_ptr<Glintar> o = Owner();
    if (!o)
        return;
    setWindowTitle(o->identity().name + QStringLiteral(" Info"));
    NameField->setText(o->identity().name);
    ModelField->setText(o->identity().modelNumber);
    DescriptionField->setText(o->identity().modelName);
    SerialNumberField->setText(o->identity().serialNumber);
    HWVersionField->setText(o->identity().hwVersion);
    SWVersionField->setText(o->identity().swVersion);

    // The simulated test comes first, and a link without a HID device gives the same "N/A", so
    // productID is called only on a device that exists.
    if (o->variant().simulated || !o->link().myHID())
        USBPIDField->setText(QStringLiteral("N/A"));
    else
        USBPIDField->setText(QString::number(o->link().myHID()->productID(), 16).toUpper());

    // The order matters: a simulated unit gets the demonstration note even if its variant also has
    // the hasWrenlet flag.
    if (o->variant().simulated)
        SoftwareUpdateNoteStatic->setText(
            QStringLiteral("Note: This is a simulated Glintar, for demonstration only."));
    else if (o->variant().hasWrenlet)
        SoftwareUpdateNoteStatic->setText(
            QStringLiteral("Note: This Glintar can be updated by this software."));
    else
        SoftwareUpdateNoteStatic->setText(
            QStringLiteral("Note: This Glintar CANNOT be updated by this software."));

    // The serial number alone decides whether there is a module; the two versions may be empty
    // beside it. The isHidden test in the other branch looks at the box's own state, not at
    // whether the window is on screen, so the shortening happens once.
    if (!o->identity().wrenletSerialNumber.isEmpty()) {
        remSerialNumberField->setText(o->identity().wrenletSerialNumber);
        remSWVersionField->setText(o->identity().wrenletSWVersion);
        remHWVersionField->setText(o->identity().wrenletHWVersion);
    } else if (!remInfoBox->isHidden()) {
        // Shortened for good: nothing brings the box back for this window.
        remInfoBox->hide();
        setFixedHeight(kShortHeight);
    }
    WindowMenu::AddWindow(this);
    // Drops the focus that Qt gives a field on activation, so no text cursor stands in a form that
    // cannot be edited.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
}
