#include "frontends/qt/splash.h"

#include "app/control_tables.h"
#include "frontends/qt/form1.h"
#include "frontends/qt/twips.h"
#include "frontends/qt/x11_window_name.h"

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

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QRect placeOf(const ControlSpec& entry)
{
    return twipsRect(entry.place.left, entry.place.top, entry.place.width, entry.place.height);
}

} // namespace

frmSplash::frmSplash(std::chrono::milliseconds shownFor, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , Frame1(new QFrame(this))
    , Timer1(new QTimer(this))
    , m_shownFor(shownFor)
{
    setObjectName(latin1(kSplashName));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    const QRect client = twipsRect(kSplashPlace.left, kSplashPlace.top, kSplashPlace.width, kSplashPlace.height);
    setFixedSize(client.size());
    move(client.topLeft());

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A coarse timer may fire up to 5 % early.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    // Frame1 first: every other control stands inside it. A click on a label or the picture reaches
    // the frame, whose table decides whether it fell on its bare surface.
    for (const ControlSpec& entry : SplashControls()) {
        QLabel* label = nullptr;
        switch (entry.kind) {
        case ControlKind::Frame:
            Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
            Frame1->setObjectName(latin1(entry.name));
            Frame1->setGeometry(placeOf(entry));
            Frame1->installEventFilter(this);
            continue;
        case ControlKind::Picture:
            Image1 = label = new QLabel(Frame1);
            Image1->setPixmap(QPixmap(QStringLiteral(":/vantoli/splash.png")));
            Image1->setScaledContents(true);
            break;
        default: {
            label = new QLabel(latin1(entry.caption), Frame1);
            QFont font(latin1(entry.font.family));
            font.setPointSizeF(entry.font.points);
            font.setBold(entry.font.bold);
            label->setFont(font);
            break;
        }
        }
        label->setObjectName(latin1(entry.name));
        label->setGeometry(placeOf(entry));
    }
    Label1 = Frame1->findChild<QLabel*>(QStringLiteral("Label1"));
    lblVersion = Frame1->findChild<QLabel*>(QStringLiteral("lblVersion"));
    lblCredit1 = Frame1->findChild<QLabel*>(QStringLiteral("lblCredit1"));
    lblCredit2 = Frame1->findChild<QLabel*>(QStringLiteral("lblCredit2"));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->adjustSize();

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
    Timer1->stop();
    Form_Unload();
    event->accept();
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The splash has no caption at all, not even the program's name.
    ClearX11WindowName(*this);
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
            // A click is a press and a release on the frame's bare surface, in twips of the splash's
            // client area at the 15 twips a pixel it is laid out at.
            const QPoint at = Frame1->mapTo(this, mouse->position().toPoint());
            const bool bare = IsOnSplashFrameSurface(at.x() * 15, at.y() * 15);
            if (event->type() == QEvent::MouseButtonPress) {
                m_framePressed = bare;
            } else if (std::exchange(m_framePressed, false) && bare) {
                Frame1_Click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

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
