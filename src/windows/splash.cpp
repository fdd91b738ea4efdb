/*
 * Builds the splash window, starts its timer and hands over to the main window. The timer, a typed
 * character and a left click on the frame all end in close(), so closeEvent is the one place where
 * the timer stops and Form1 is created and shown. The window then deletes itself through
 * WA_DeleteOnClose. Mouse events reach the click rule through an event filter on Frame1, with
 * m_framePressed linking a press to its release.
 */
#include "windows/splash.h"

#include "windows/form1.h"
#include "windows/twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <utility>

namespace vantoli
{
namespace
{

// The label belongs to its parent, which deletes it. The place is relative to that parent, here
// the frame and not the window.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, double pointSize, bool bold, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Arial on Windows; fontconfig gives its metric twin Liberation Sans elsewhere.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setGeometry(place);
    // A click on a label is no click on the frame behind it.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

} // namespace

frmSplash::frmSplash(std::chrono::milliseconds shownFor, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , Frame1(new QFrame(this))
    , Timer1(new QTimer(this))
    , m_shownFor(shownFor)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    const QRect client = twipsRect(3156, 2712, 5904, 4116);
    setFixedSize(client.size());
    move(client.topLeft());

    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1->setGeometry(twipsRect(120, 120, 5640, 3816));
    Frame1->installEventFilter(this);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A coarse timer may fire up to 5 % early.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    Label1 = makeLabel(Frame1, "Label1", QStringLiteral("Vantoli"), 28.2, false, twipsRect(3000, 1320, 2292, 732));

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/vantoli/splash.png")));
    // The picture is stretched to fill the label's rectangle, whatever its own size and
    // proportions.
    Image1->setScaledContents(true);
    Image1->setGeometry(twipsRect(120, 240, 2652, 3348));
    Image1->setAttribute(Qt::WA_NoMousePropagation);

    lblCredit1
        = makeLabel(Frame1, "lblCredit1", QStringLiteral("Written by"), 8.4, false, twipsRect(3960, 2640, 852, 252));
    lblCredit2
        = makeLabel(Frame1, "lblCredit2", QStringLiteral("Vantoli team"), 8.4, false, twipsRect(3960, 2880, 1092, 252));

    lblVersion
        = makeLabel(Frame1, "lblVersion", QStringLiteral("Version 1.3"), 12, true, twipsRect(3960, 2280, 1272, 288));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fits the label to its text: the top left corner stays, but the width and height given above
    // are replaced.
    lblVersion->adjustSize();

    // The time shown counts from construction, not from show(), and needs the controls and the
    // timer connection in place.
    Form_Load();
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    // Only a key that types a character counts: arrows, function keys and modifiers alone bring no text.
    if (event->text().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    Form_KeyPress(event->text().front().unicode());
}

void frmSplash::closeEvent(QCloseEvent* event)
{
    // Deletion comes later than the close, so a timer left running could fire in between and close
    // the window again.
    Timer1->stop();
    Form_Unload();
    event->accept();
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without a window manager nobody else gives the splash the keyboard.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Frame1
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A click is a press and a release on the frame's own surface.
            if (event->type() == QEvent::MouseButtonPress) {
                // Qt sends the release to the widget that took the press, even when the pointer
                // has left it. A press inside the frame dragged outside before the release
                // therefore fails the rectangle test and is no click; exchange clears the flag
                // either way, so that the next release needs a press of its own.
                m_framePressed = true;
            } else if (std::exchange(m_framePressed, false) && Frame1->rect().contains(mouse->position().toPoint())) {
                Frame1_Click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returning false makes Qt pass Tab on to keyPressEvent, where its text is a tab character, so it
// closes the splash like other typed keys.
bool frmSplash::focusNextPrevChild(bool /*next*/)
{
    return false;
}

void frmSplash::Form_KeyPress([[maybe_unused]] char16_t KeyAscii)
{
    close();
}

void frmSplash::Form_Load()
{
    Timer1->setInterval(m_shownFor);
    Timer1->start();
}

void frmSplash::Form_Unload()
{
    // Created without a parent, so the main window does not go when the splash is deleted.
    auto* form = new Form1;
    form->show();
}

void frmSplash::Timer1_Timer()
{
    Timer1->stop();
    close();
}

void frmSplash::Frame1_Click()
{
    close();
}

} // namespace vantoli
