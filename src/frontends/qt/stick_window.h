#pragma once

#include "app/stick_rules.h"
#include "frontends/qt/stick_worker.h"
#include "platform/random_source.h"

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vantoli
{

class StickSpaceBar;
class StringListModel;

// What the window goes through besides its rules: owned by whoever opens it, and outliving it.
struct StickWindowServices
{
    DriveSource& drives;
    StickMemory& memory;
    Ejector& ejector;
    StickRunner& runner;
};

// Vantoli Stick: fills a USB stick from the music folders through the companion's run. The widgets
// only bind to StickRules; the run goes on a thread of its own.
class StickWindow : public QWidget, private StickView
{
    Q_OBJECT

public:
    StickWindow(StickWindowServices services, std::string sessionPath, bool withMedia,
        StickRules::SeedSource seeds = platform::FreshSeed, QWidget* parent = nullptr);
    ~StickWindow() override;
    StickWindow(const StickWindow&) = delete;
    StickWindow& operator=(const StickWindow&) = delete;

    const StickRules& rules() const { return *m_rules; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh(StickPart parts) override;
    std::optional<std::string> askForSetFile() override;
    std::optional<std::string> askForFolder(std::string_view title) override;

    QWidget* sourceBox();
    QWidget* stickBox();
    QWidget* planBox();
    QHBoxLayout* buttonRow();
    void bind();
    void budgetEdited();
    void CustomOptions_Click();
    void showSource();
    void showTarget();
    void showProfile();
    void showBudget();
    void showPlan();
    QString spaceBarLegend() const;
    void showEnd();
    void showControls();

    std::optional<StickRules> m_rules;
    std::optional<StickThreadWorker> m_worker; // after the rules: joined before they go
    std::string m_setFileName; // offered again by the set file dialog

    QLabel* m_sourceText;
    StringListModel* m_searchModel;
    StringListModel* m_excludeModel;
    QListView* m_searchList;
    QListView* m_excludeList;
    QPushButton* m_sessionSet;
    QPushButton* m_loadSet;
    QPushButton* m_addFolder;
    QPushButton* m_removeFolder;
    QPushButton* m_addExclude;
    QPushButton* m_removeExclude;

    QComboBox* m_target;
    QPushButton* m_refreshDrives;
    QLabel* m_targetText;
    QLineEdit* m_musicFolder;
    QComboBox* m_profile;
    QPushButton* m_customOptions;
    QLabel* m_profileNote;
    QRadioButton* m_budgetFree;
    QRadioButton* m_budgetMegabytes;
    QLineEdit* m_budgetText;

    QTreeWidget* m_planList;
    QLabel* m_seedText;
    StickSpaceBar* m_spaceBar;
    QLabel* m_spaceBarText;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    QLabel* m_notice;
    QPlainTextEdit* m_summary;
    QLabel* m_ejectAdvice;

    QPushButton* m_preview;
    QPushButton* m_drawAgain;
    QPushButton* m_fill;
    QPushButton* m_cancel;
    QPushButton* m_eject;
    QPushButton* m_close;
};

} // namespace vantoli
