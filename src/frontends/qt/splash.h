#pragma once

#include <QWidget>

#include <chrono>

class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QShowEvent;
class QTimer;

namespace vantoli
{

// The start-up window: name, picture, version and credits. The first of its three triggers (the
// timer, a character key, a click on the frame's bare surface) closes it and shows the main window.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShownFor{3000};

    // `shownFor` is Timer1's interval: how long the splash stands unless a key or a click ends it.
    explicit frmSplash(std::chrono::milliseconds shownFor = kShownFor, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // No control here takes the focus, so Tab stays a key press of the window.
    bool focusNextPrevChild(bool next) override;

private:
    void Form_KeyPress(char16_t KeyAscii);
    void Form_Load();
    // Never cancels: the splash always closes.
    void Form_Unload();
    void Timer1_Timer();
    void Frame1_Click();

    QFrame* Frame1;
    QTimer* Timer1;
    QLabel* Label1;
    QLabel* Image1;
    QLabel* lblVersion;
    QLabel* lblCredit1;
    QLabel* lblCredit2;
    std::chrono::milliseconds m_shownFor;
    bool m_framePressed = false;
};

} // namespace vantoli
