#pragma once

#include "platform/random_source.h"
#include "windows/file_dialog.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace vantoli
{

class DirBrowser;
class StringListModel;

// The main window: every control of the program's one working window, holding the directory set,
// the playlist, the list name, the size budget and the last total. It loads "session.vtl" when it
// is created and saves it when it closes; it deletes itself once closed.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Test hook: `observer` runs at every pass of the event pump during a walk, so that a benchmark
    // can measure how long the window goes without handling events.
    void setPumpObserver(std::function<void()> observer) { m_pumpObserver = std::move(observer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void openCurrentDirectory();
    void connectEvents();

    void Form_Load();
    void Form_Resize();
    void Form_Unload();

    void PickEm_Click();
    void RandomPick();
    void WritePlayList();
    void ListName_LostFocus();

    void LoadSet_Click();
    void SaveSet_Click();
    void ClearSet_Click();
    void AddDir_Click();
    void RemoveDir_Click();
    void AddExcludeDir_Click();
    void RemoveExcludeDir_Click();
    void Drive1_Change();
    void Dir2_KeyPress(int KeyAscii);

    QComboBox* Drive1 = nullptr;
    DirBrowser* Dir2 = nullptr;
    QPushButton* AddDir = nullptr;
    QPushButton* RemoveDir = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* PickEm = nullptr;
    QListView* SearchDirList = nullptr;
    QListView* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* P = nullptr;
    QLabel* Label5 = nullptr;
    QListView* ExcludeDirList = nullptr;
    QPushButton* AddExcludeDir = nullptr;
    QPushButton* RemoveExcludeDir = nullptr;
    QLineEdit* finalSize = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* LoadSet = nullptr;
    QPushButton* SaveSet = nullptr;
    QPushButton* ClearSet = nullptr;
    QLineEdit* ListName = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    FileDialog CommonDialog1;

    StringListModel* m_searchDirs = nullptr;
    StringListModel* m_excludeDirs = nullptr;
    StringListModel* m_playlist = nullptr;

    int statusStep = 0;
    platform::SeededRandom m_random;
    bool m_placed = false;
    bool m_walking = false;
    bool m_closing = false;
    std::function<void()> m_pumpObserver;
};

} // namespace vantoli
