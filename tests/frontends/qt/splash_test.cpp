/*
 * Drives the splash window with real key, mouse and timer events and checks its layout, its window
 * kind and what closes it. Before each test a splash with a timer of one hour is shown, so a close
 * comes from what the test does; the timer test swaps it for one that is due at once. A closed
 * splash deletes itself a moment later, so the tests watch it through a QPointer that turns null,
 * then count the visible main windows: none while the splash is up, one after it. Cleanup deletes
 * what is left of both, or the next test's count would start wrong.
 */
#include "frontends/qt/form1.h"
#include "frontends/qt/splash.h"
#include "vantoli_version.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace
{

using vantoli::Form1;
using vantoli::frmSplash;

// Long enough that in a test only a key or a click closes the splash.
constexpr std::chrono::hours kLongAfterTheTest(1);

// Walks all parentless widgets, which include hidden ones, so visibility is checked too: a Form1
// that merely exists does not count as shown.
int form1Count()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<Form1*>(widget) != nullptr && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

// Maps the control's top-left corner up through its parents, so a control inside Frame1 comes out
// in window coordinates: a label at (200, 88) in a frame at (8, 8) gives (208, 96). The window
// must be an ancestor of the control.
QRect placeIn(const QWidget* window, const QWidget* control)
{
    return {control->mapTo(window, QPoint(0, 0)), control->size()};
}

// The name an X window has as _NET_WM_NAME, nothing when it has none.
std::optional<QByteArray> x11Name(WId window)
{
    // The native interface is null unless Qt runs on X11, so callers check the platform name
    // first.
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto atom = [connection](std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        // xcb hands its replies over to the caller, allocated with malloc. After an error the
        // reply is null, which free accepts.
        std::free(reply);
        return found;
    };
    // The length counts units of 32 bits, so 1024 reads up to 4096 bytes of the name.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(
            connection, 0, static_cast<xcb_window_t>(window), atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    std::optional<QByteArray> name;
    // A missing property answers with type none and leaves the result at nullopt; a property with
    // no bytes gives an empty array. The X display test depends on that difference.
    if (reply != nullptr && reply->type != XCB_ATOM_NONE) {
        name
            = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return name;
}

} // namespace

// Qt Test runs every private slot as a test, save the special ones: initTestCase once, init and
// cleanup around each test and each data row, and a slot ending in _data to fill the rows of its
// namesake. Helpers therefore stay outside the slots section.
class SplashTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowKind();
    void noNameOnAnXDisplay();
    void takesTheKeyboardWhenShown();
    void closesByTimer();
    void characterKeyCloses_data();
    void characterKeyCloses();
    void otherKeysDoNotClose_data();
    void otherKeysDoNotClose();
    void clickOnFrameCloses();
    void clicksBesideTheFrameDoNotClose_data();
    void clicksBesideTheFrameDoNotClose();
    void earlyCloseShowsForm1Once();

private:
    void showSplash();
    QWidget* control(const char* name) const { return vantoli::testing::control<QWidget>(m_splash, name); }
    QPoint bareFrame() const;

    std::unique_ptr<vantoli::testing::WindowFixture> m_fixture;
    // Turns null when the splash is deleted. It does not own the splash, so cleanup has to delete
    // one that is still open.
    QPointer<frmSplash> m_splash;
};

void SplashTest::initTestCase()
{
    // The main window reads and writes "session.vtl" in the working directory.
    m_fixture = std::make_unique<vantoli::testing::WindowFixture>();
}

void SplashTest::init()
{
    showSplash();
}

void SplashTest::cleanup()
{
    // Does nothing when the test has already closed the splash and the pointer is null.
    delete m_splash;
    // Collected first and deleted after the loop, so that the loop never meets a deleted widget.
    // Hidden forms are taken too, and a form that goes along with another leaves a null, which is
    // harmless to delete.
    QList<QPointer<QWidget>> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<Form1*>(widget) != nullptr) {
            forms.append(widget);
        }
    }
    qDeleteAll(forms);
}

void SplashTest::showSplash()
{
    // On the heap, because a splash that closes deletes itself.
    m_splash = new frmSplash(kLongAfterTheTest);
    m_splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_splash));
    QCOMPARE(form1Count(), 0);
}

// A point of the frame's bare surface, right of the labels and above the version, in the window.
QPoint SplashTest::bareFrame() const
{
    // For a frame of 376 by 254 at (8, 8) this is (364, 12) in the frame and (372, 20) in the
    // window. Label1 ends at 208 + 153 = 361, so the point is clear of it.
    QWidget* frame = control("Frame1");
    return frame->mapTo(m_splash, QPoint(frame->width() - 12, 12));
}

void SplashTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("bold");

    // Pixels in the window's client area, from twips at 15 a pixel; controls inside Frame1 are offset by (8, 8).
    QTest::newRow("Frame1") << "Frame1" << QRect(8, 8, 376, 254) << "" << 0.0 << false;
    QTest::newRow("Image1") << "Image1" << QRect(16, 24, 177, 223) << "" << 0.0 << false;
    QTest::newRow("Label1") << "Label1" << QRect(208, 96, 153, 49) << "Vantoli" << 28.2 << false;
    QTest::newRow("upper credit") << "lblCredit1" << QRect(272, 184, 57, 17) << "Written by" << 8.4 << false;
    QTest::newRow("lower credit") << "lblCredit2" << QRect(272, 200, 73, 17) << "Vantoli team" << 8.4 << false;
}

void SplashTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(double, pointSize);
    QFETCH(bool, bold);

    QCOMPARE(m_splash->geometry(), QRect(210, 181, 394, 274));
    QWidget* widget = control(name.toLatin1().constData());
    QCOMPARE(placeIn(m_splash, widget), place);
    // Rows without a text, and controls that are not labels, are checked for their place alone.
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !text.isEmpty()) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        // QCOMPARE allows doubles a tiny difference, so a size such as 28.2 need not match to the
        // last bit.
        QCOMPARE(label->font().pointSizeF(), pointSize);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // Arial's metric twin must fit the text in the box drawn for Arial.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->font().family()));
    }
}

void SplashTest::windowKind()
{
    QCOMPARE(m_splash->windowFlags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QVERIFY(m_splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_splash->windowTitle().isEmpty());

    auto* image = qobject_cast<QLabel*>(control("Image1"));
    QVERIFY(image->hasScaledContents());
    // The picture is larger than the 177 by 223 pixels that layout() expects for its label, so
    // without scaled contents part of it would be cut off.
    QCOMPARE(image->pixmap().size(), QSize(234, 250));

    // The version sits at its place, sized to its bold 12 pt text and right-aligned in it.
    auto* version = qobject_cast<QLabel*>(control("lblVersion"));
    QCOMPARE(version->text(), QStringLiteral("Version %1.%2").arg(vantoli::kVersionMajor).arg(vantoli::kVersionMinor));
    // Only the corner has fixed numbers; the size follows from the version's text and font.
    QCOMPARE(placeIn(m_splash, version).topLeft(), QPoint(272, 160));
    QCOMPARE(version->size(), version->sizeHint());
    QCOMPARE(version->font().pointSizeF(), 12.0);
    QVERIFY(version->font().bold());
    QCOMPARE(version->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // A child that took the focus would get the keys instead of the splash. The search is
    // recursive, so the controls inside Frame1 are covered.
    for (QWidget* child : m_splash->findChildren<QWidget*>()) {
        QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    }
}

// Qt names a window without a title after the program on an X display. Its offscreen display keeps
// no names, so this test runs itself again on an X display of its own.
void SplashTest::noNameOnAnXDisplay()
{
    // Taken in the child process started below, or when the whole program runs on an X display.
    // Returning here also keeps the child from starting a child of its own.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The name must be present and empty: a missing property fails here just as the program's
        // name would.
        QCOMPARE(x11Name(m_splash->winId()), std::optional<QByteArray>(QByteArray()));
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        QSKIP("no Xvfb for an X display");
    }
    QProcess server;
    // With -displayfd the server picks a free display number itself and writes it to its standard
    // output, so parallel runs do not collide.
    server.start(xvfb,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    QVERIFY(server.waitForStarted());
    // The number may arrive in pieces, so reading goes on to the newline. Ten seconds without
    // output end the loop, and the check below fails.
    while (!display.endsWith('\n') && server.waitForReadyRead(10000)) {
        display += server.readAllStandardOutput();
    }
    QVERIFY2(display.endsWith('\n'), "Xvfb gave no display");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An output of "99" and a newline becomes ":99".
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("noNameOnAnXDisplay")});
    const bool finished = child.waitForFinished(60000);
    const QByteArray output = child.readAll();
    // Stopped before the checks, since a failing QVERIFY2 returns at once.
    server.terminate();
    server.waitForFinished();
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // Exit code 0 is not enough, because a skipped test gives it too.
    QVERIFY2(output.contains("PASS   : SplashTest::noNameOnAnXDisplay()"), output.constData());
}

void SplashTest::takesTheKeyboardWhenShown()
{
    QVERIFY(QTest::qWaitForWindowActive(m_splash));
    QCOMPARE(QApplication::focusWidget(), m_splash.data());
}

void SplashTest::closesByTimer()
{
    // As the program makes it: Timer1 runs for 3000 ms, on a timer that may not fire early.
    const frmSplash asTheProgramMakesIt;
    // This splash is never shown, so the timer has to run from the constructor on.
    const auto* timer = asTheProgramMakesIt.findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer != nullptr);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    // A coarse timer, Qt's default, may be 5 percent off, so 3000 ms could end 150 ms early.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);

    // Nothing but its timer, due at once, closes this one.
    delete m_splash;
    m_splash = new frmSplash(std::chrono::milliseconds(0));
    m_splash->show();
    QTRY_VERIFY(m_splash.isNull());
    QCOMPARE(form1Count(), 1);
}

void SplashTest::characterKeyCloses_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("letter") << Qt::Key_A << Qt::KeyboardModifiers();
    QTest::newRow("capital letter") << Qt::Key_A << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("digit") << Qt::Key_7 << Qt::KeyboardModifiers();
    QTest::newRow("space") << Qt::Key_Space << Qt::KeyboardModifiers();
    QTest::newRow("enter") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("esc") << Qt::Key_Escape << Qt::KeyboardModifiers();
    // Qt normally spends Tab on moving the focus, so this row shows that the splash still gets the
    // key.
    QTest::newRow("tab") << Qt::Key_Tab << Qt::KeyboardModifiers();
}

void SplashTest::characterKeyCloses()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QVERIFY(QTest::qWaitForWindowActive(m_splash));
    // Through the window, as the keyboard delivers it, not straight to the widget.
    QTest::keyClick(m_splash->windowHandle(), key, modifiers);
    // The wait runs the event loop, which the splash needs to be deleted after it has closed.
    QTRY_VERIFY_WITH_TIMEOUT(m_splash.isNull(), 500);
    QCOMPARE(form1Count(), 1);
}

void SplashTest::otherKeysDoNotClose_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("left arrow") << Qt::Key_Left;
    QTest::newRow("down arrow") << Qt::Key_Down;
    QTest::newRow("F1") << Qt::Key_F1;
    QTest::newRow("F10") << Qt::Key_F10;
    QTest::newRow("shift alone") << Qt::Key_Shift;
    QTest::newRow("ctrl alone") << Qt::Key_Control;
    QTest::newRow("alt alone") << Qt::Key_Alt;
    QTest::newRow("page down") << Qt::Key_PageDown;
}

void SplashTest::otherKeysDoNotClose()
{
    QFETCH(Qt::Key, key);
    QVERIFY(QTest::qWaitForWindowActive(m_splash));
    QTest::keyClick(m_splash->windowHandle(), key);
    // A wrongly closed splash would not vanish at once, so events get 100 ms before the checks.
    QTest::qWait(100);
    QVERIFY(!m_splash.isNull());
    QVERIFY(m_splash->isVisible());
    QCOMPARE(form1Count(), 0);
}

void SplashTest::clickOnFrameCloses()
{
    QWidget* frame = control("Frame1");
    // Makes sure that no child lies at the point; otherwise the click would go to that child and
    // say nothing about the frame.
    QCOMPARE(frame->childAt(frame->mapFrom(m_splash, bareFrame())), nullptr);
    QTest::mouseClick(m_splash->windowHandle(), Qt::LeftButton, {}, bareFrame());
    QTRY_VERIFY_WITH_TIMEOUT(m_splash.isNull(), 500);
    QCOMPARE(form1Count(), 1);
}

void SplashTest::clicksBesideTheFrameDoNotClose_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("picture") << "Image1" << Qt::LeftButton;
    QTest::newRow("name") << "Label1" << Qt::LeftButton;
    QTest::newRow("version") << "lblVersion" << Qt::LeftButton;
    QTest::newRow("upper credit") << "lblCredit1" << Qt::LeftButton;
    QTest::newRow("lower credit") << "lblCredit2" << Qt::LeftButton;
    QTest::newRow("margin") << "" << Qt::LeftButton;
    QTest::newRow("frame, right button") << "Frame1" << Qt::RightButton;
}

void SplashTest::clicksBesideTheFrameDoNotClose()
{
    QFETCH(QString, target);
    QFETCH(Qt::MouseButton, button);
    // Used by the row without a target: the frame starts at (8, 8), so (3, 3) lies in the window's
    // margin.
    QPoint where(3, 3);
    if (target == QStringLiteral("Frame1")) {
        where = bareFrame();
    } else if (!target.isEmpty()) {
        // For Label1, at (208, 96) and 153 by 49, the centre is (284, 120).
        const QRect place = placeIn(m_splash, control(target.toLatin1().constData()));
        where = place.center();
    }
    QTest::mouseClick(m_splash->windowHandle(), button, {}, where);
    QTest::qWait(100);
    QVERIFY(!m_splash.isNull());
    QCOMPARE(form1Count(), 0);
}

void SplashTest::earlyCloseShowsForm1Once()
{
    // The timer goes away with the splash, so it needs a guarded pointer to be read after that.
    const QPointer<QTimer> timer = m_splash->findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer->isActive());
    // Straight to the frame, so that no event runs between the click and the check below.
    QWidget* frame = control("Frame1");
    const QPointF where = frame->mapFrom(m_splash, bareFrame());
    QMouseEvent press(QEvent::MouseButtonPress, where, frame->mapToGlobal(where), Qt::LeftButton, Qt::LeftButton, {});
    // The last button argument is the state after the event, so the left button is held in the
    // press and no longer in the release.
    QMouseEvent release(QEvent::MouseButtonRelease, where, frame->mapToGlobal(where), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(frame, &press);
    QCoreApplication::sendEvent(frame, &release);
    // Closed and not yet deleted: the close has stopped Timer1, so it cannot unload the splash again.
    QVERIFY(!m_splash.isNull());
    QVERIFY(!m_splash->isVisible());
    QVERIFY(!timer->isActive());
    QCOMPARE(form1Count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_splash.isNull(), 500);
    QVERIFY(timer.isNull());
    // Counted again once events have run, since a second unload would show itself only then.
    QCOMPARE(form1Count(), 1);
}

// Makes the QApplication that widgets need. The moc include below is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(SplashTest)
#include "splash_test.moc"
