#pragma once

#include "app/form1_rules.h"
#include "app/front_end.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace vantoli
{

class DirBrowser;
class StringListModel;

// The main window drawn with Qt: the controls of its table, bound to the main window's rules, which
// hold the directory set, the session, the playlist and the pick run. It deletes itself once closed.
class Form1 : public QWidget, private FrontEnd
{
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    // Test hook: a pick draws from `random` and lists with `makeLister`, so that a run can be repeated;
    // without `random`, the program's own.
    Form1(std::unique_ptr<platform::RandomSource> random, Form1Rules::ListerFactory makeLister,
        QWidget* parent = nullptr);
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
    void bindListSelections();
    void Form_Resize();

    void PickEm_Click();
    void ListName_LostFocus();
    void LoadSet_Click();
    void SaveSet_Click();
    void Drive1_Change();
    void Dir2_KeyPress(int KeyAscii);
    void RemoveDir_Click();
    void RemoveExcludeDir_Click();

    std::optional<std::string> askForSetFile(const SetFileDialog& dialog) override;
    void showMessage(std::string_view title, std::string_view prompt) override;
    bool pumpEvents() override;
    void showPickEmCaption(std::string_view caption) override;
    void holdPickEmRepaints(bool hold) override;
    void repaintPickEmCaption() override;
    void showDirectoryLists(const ListBoxModel& searchDirList, const ListBoxModel& excludeDirList) override;
    void showPlaylist(const StringList& playlist) override;
    void showTotal(std::string_view total) override;
    std::string budgetText() override;
    std::string listNameText() override;

    QComboBox* Drive1 = nullptr;
    DirBrowser* Dir2 = nullptr;
    QPushButton* AddDir = nullptr;
    QPushButton* RemoveDir = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* PickEm = nullptr;
    QListView* SearchDirList = nullptr;
    QListView* List1 = nullptr;
    QListView* ExcludeDirList = nullptr;
    QPushButton* AddExcludeDir = nullptr;
    QPushButton* RemoveExcludeDir = nullptr;
    QLineEdit* finalSize = nullptr;
    QPushButton* LoadSet = nullptr;
    QPushButton* SaveSet = nullptr;
    QPushButton* ClearSet = nullptr;
    QLineEdit* ListName = nullptr;

    StringListModel* m_searchDirs = nullptr;
    StringListModel* m_excludeDirs = nullptr;
    StringListModel* m_playlist = nullptr;

    // Shared with a run under way, which outlives the window when a close during its walk deletes it.
    std::shared_ptr<Form1Rules> m_rules;
    bool m_placed = false;
    bool m_captionHeld = false;
    std::function<void()> m_pumpObserver;
};

} // namespace vantoli
