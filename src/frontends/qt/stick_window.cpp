/*
 * Shows the state of a StickRules object and passes the user's actions to it; the decisions are
 * made there. Input travels from a widget's signal through the connections made in bind() to a
 * rules method. Output comes back through refresh(), which redraws the named parts from the rules'
 * getters. The worker calls the rules' pump(), so the worker and the rules depend on each other,
 * which fixes the order in which the constructor builds them and the destructor ends them. Values
 * set by refresh() must not come back as user input, so bind() and the show methods are written to
 * prevent that.
 */
#include "frontends/qt/stick_window.h"
#include "frontends/qt/file_dialog.h"
#include "frontends/qt/stick_custom_dialog.h"
#include "frontends/qt/stick_folder_dialog.h"
#include "frontends/qt/stick_space_bar.h"
#include "frontends/qt/stick_widgets.h"
#include "frontends/qt/string_list_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <iterator>

namespace vantoli
{
namespace
{

QPushButton* button(const char* caption, const char* name)
{
    return Named(new QPushButton(QString::fromUtf8(caption)), name);
}

// The text can be selected with the mouse, so a message or path can be copied.
QLabel* wrapping(const char* name)
{
    auto* label = Named(new QLabel, name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The & in a label's caption works as a shortcut only through a buddy: Alt and the letter then
// move the keyboard to `buddy`.
QLabel* buddyLabel(const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption));
    label->setBuddy(buddy);
    return label;
}

QListView* listView(const char* name, StringListModel* model)
{
    auto* list = Named(new QListView, name);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMinimumHeight(list->fontMetrics().height() * 5);
    return list;
}

// A view can have a current row that isn't selected, for example after Ctrl and a click on it.
// Both are checked, so that Remove acts on a row the user sees marked; otherwise the result is -1,
// which the rules receive as it is.
int selectedRow(const QListView* list)
{
    const QModelIndex current = list->currentIndex();
    return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : -1;
}

} // namespace

// The widgets are made here without a parent and get one when the layouts below take them in. A
// widget added to the class but not to a layout would stay outside the window and have no owner.
// After the layout come the tab order, the worker, the rules, the connections and the first load,
// each needing the one before or the widgets.
StickWindow::StickWindow(StickWindowServices services, std::string sessionPath, bool withMedia,
    StickRules::SeedSource seeds, QWidget* parent)
    : QWidget(parent)
    , m_sourceText(wrapping("SourceText"))
    , m_searchModel(new StringListModel(this))
    , m_excludeModel(new StringListModel(this))
    , m_searchList(listView("SearchList", m_searchModel))
    , m_excludeList(listView("ExcludeList", m_excludeModel))
    , m_sessionSet(button("Main &window's folders", "SessionSet"))
    , m_loadSet(button("&Load set...", "LoadSet"))
    , m_addFolder(button("&Add folder...", "AddFolder"))
    , m_removeFolder(button("&Remove folder", "RemoveFolder"))
    , m_addExclude(button("Add e&xcluded...", "AddExclude"))
    , m_removeExclude(button("Rem&ove excluded", "RemoveExclude"))
    , m_target(Named(new QComboBox, "TargetCombo"))
    , m_refreshDrives(button("Re&fresh", "RefreshDrives"))
    , m_targetText(wrapping("TargetText"))
    , m_musicFolder(Named(new QLineEdit, "MusicFolder"))
    , m_profile(Named(new QComboBox, "ProfileCombo"))
    , m_customOptions(button("Custo&m options...", "CustomOptions"))
    , m_profileNote(wrapping("ProfileNote"))
    , m_budgetFree(Named(new QRadioButton(QStringLiteral("The stick's free spac&e")), "BudgetFree"))
    , m_budgetMegabytes(Named(new QRadioButton(QStringLiteral("Mega&bytes:")), "BudgetMegabytes"))
    , m_budgetText(Named(new QLineEdit, "BudgetText"))
    , m_planList(Named(new QTreeWidget, "PlanList"))
    , m_seedText(Named(new QLabel, "SeedText"))
    , m_spaceBar(Named(new StickSpaceBar, "SpaceBar"))
    , m_spaceBarText(wrapping("SpaceBarLegend"))
    , m_progress(Named(new QProgressBar, "FillProgress"))
    , m_progressText(wrapping("ProgressText"))
    , m_notice(wrapping("Notice"))
    , m_summary(Named(new QPlainTextEdit, "SummaryText"))
    , m_ejectAdvice(wrapping("EjectAdvice"))
    , m_preview(button("Pre&view", "Preview"))
    , m_drawAgain(button("&Draw again", "DrawAgain"))
    , m_fill(button("F&ill the stick", "Fill"))
    , m_cancel(button("&Cancel", "Cancel"))
    , m_eject(button("E&ject", "Eject"))
    , m_close(button("Close", "Close"))
{
    setObjectName(QStringLiteral("StickWindow"));
    setWindowTitle(QStringLiteral("Vantoli Stick"));
    setWindowIcon(QIcon(QStringLiteral(":/vantoli/icon.png")));

    // The rows follow kStickProfiles, because bind() and showProfile() convert between row and
    // profile by position.
    for (const StickProfile profile : kStickProfiles) {
        m_profile->addItem(Shown(StickProfileCaption(profile)));
    }
    // The box's width comes from the 24 characters set here and not from its longest entry, so a
    // long drive name can't widen the window.
    m_target->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_target->setMinimumContentsLength(24);
    m_planList->setColumnCount(3);
    m_planList->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Size")});
    m_planList->setRootIsDecorated(false);
    m_planList->setUniformRowHeights(true);
    m_planList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_planList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // By default a header stretches its last column, which would compete with the title column for
    // the spare width and override the fit to contents set for the sizes.
    m_planList->header()->setStretchLastSection(false);
    // The range is in thousandths, to match progressPermille(): a value of 425 fills 42.5 % of the
    // bar.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_summary->setReadOnly(true);
    m_summary->setMinimumHeight(m_summary->fontMetrics().height() * 4);
    // spaceBarLegend() builds HTML, so the format is fixed here and not left to the label's guess
    // from the text.
    m_spaceBarText->setTextFormat(Qt::RichText);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(sourceBox());
    left->addWidget(stickBox());
    columns->addLayout(left, 2);
    columns->addWidget(planBox(), 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_notice);
    layout->addLayout(buttonRow());

    // setTabOrder() needs both widgets in the same window, so this comes after the layouts have
    // taken them in. A new control that takes the keyboard belongs in this list at its place on
    // the screen.
    QWidget* const order[] = {m_searchList, m_excludeList, m_sessionSet, m_loadSet, m_addFolder, m_removeFolder,
        m_addExclude, m_removeExclude, m_target, m_refreshDrives, m_musicFolder, m_profile, m_customOptions,
        m_budgetFree, m_budgetMegabytes, m_budgetText, m_planList, m_summary, m_preview, m_drawAgain, m_fill, m_cancel,
        m_eject, m_close};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The worker comes first because the rules are given a reference to it. Its callback looks
    // m_rules up when it is called, so it can be made before the rules exist but must not run
    // until they do.
    m_worker.emplace(this, [this] { m_rules->pump(); });
    m_rules.emplace(static_cast<StickView&>(*this),
        StickServices{services.drives, services.memory, services.ejector, services.runner, *m_worker},
        std::move(sessionPath), withMedia, std::move(seeds));
    // bind() dereferences m_rules, so it has to follow the emplace above. Form_Load() comes last,
    // when the widgets, worker and connections are all in place.
    bind();
    m_rules->Form_Load();
    // Room for both columns and a plan of some twenty rows, in the platform's font.
    const QFontMetrics metrics = fontMetrics();
    const QSize roomy = sizeHint().expandedTo(QSize(metrics.averageCharWidth() * 180, metrics.height() * 36));
    resize(screen() != nullptr ? roomy.boundedTo(screen()->availableSize()) : roomy);
}

// The worker is destroyed while m_rules is still alive, because its callback uses the rules. After
// an ordinary close Form_Unload() has already run once from closeEvent(), so it must bear a second
// call.
StickWindow::~StickWindow()
{
    // The run under way stops at its next check; the worker waits for it.
    m_rules->Form_Unload();
    m_worker.reset();
}

// The source text and the row of set buttons span both columns; between them each list stands
// under its label and above its own buttons.
QWidget* StickWindow::sourceBox()
{
    auto* box = Named(new QGroupBox(QStringLiteral("Music to take")), "SourceBox");
    auto* grid = new QGridLayout(box);
    grid->addWidget(m_sourceText, 0, 0, 1, 2);
    grid->addWidget(buddyLabel("Searc&h these folders:", m_searchList), 1, 0);
    grid->addWidget(buddyLabel("Leave o&ut:", m_excludeList), 1, 1);
    grid->addWidget(m_searchList, 2, 0);
    grid->addWidget(m_excludeList, 2, 1);
    auto* searchButtons = new QHBoxLayout;
    searchButtons->addWidget(m_addFolder);
    searchButtons->addWidget(m_removeFolder);
    grid->addLayout(searchButtons, 3, 0);
    auto* excludeButtons = new QHBoxLayout;
    excludeButtons->addWidget(m_addExclude);
    excludeButtons->addWidget(m_removeExclude);
    grid->addLayout(excludeButtons, 3, 1);
    auto* setButtons = new QHBoxLayout;
    setButtons->addWidget(m_sessionSet);
    setButtons->addWidget(m_loadSet);
    setButtons->addStretch();
    grid->addLayout(setButtons, 4, 0, 1, 2);
    return box;
}

QWidget* StickWindow::stickBox()
{
    auto* box = Named(new QGroupBox(QStringLiteral("Where and how")), "StickBox");
    auto* grid = new QGridLayout(box);
    grid->addWidget(buddyLabel("S&tick:", m_target), 0, 0);
    auto* target = new QHBoxLayout;
    target->addWidget(m_target, 1);
    target->addWidget(m_refreshDrives);
    grid->addLayout(target, 0, 1);
    grid->addWidget(m_targetText, 1, 1);
    grid->addWidget(buddyLabel("Mu&sic folder:", m_musicFolder), 2, 0);
    grid->addWidget(m_musicFolder, 2, 1);
    grid->addWidget(buddyLabel("&Profile:", m_profile), 3, 0);
    auto* profile = new QHBoxLayout;
    profile->addWidget(m_profile, 1);
    profile->addWidget(m_customOptions);
    grid->addLayout(profile, 3, 1);
    grid->addWidget(m_profileNote, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Budget:")), 5, 0);
    auto* budget = new QHBoxLayout;
    budget->addWidget(m_budgetFree);
    budget->addWidget(m_budgetMegabytes);
    budget->addWidget(m_budgetText);
    budget->addStretch();
    grid->addLayout(budget, 5, 1);
    grid->setColumnStretch(1, 1);
    // Row 6 is empty and takes the spare height, which keeps the rows above it together at the
    // top.
    grid->setRowStretch(6, 1);
    return box;
}

QWidget* StickWindow::planBox()
{
    auto* box = Named(new QGroupBox(QStringLiteral("Plan")), "PlanBox");
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_planList, 3);
    layout->addWidget(m_seedText);
    layout->addWidget(m_spaceBar);
    layout->addWidget(m_spaceBarText);
    layout->addWidget(m_progress);
    layout->addWidget(m_progressText);
    layout->addWidget(m_summary, 1);
    layout->addWidget(m_ejectAdvice);
    return box;
}

// The returned layout has no parent yet; the caller's addLayout() gives its buttons to the window.
QHBoxLayout* StickWindow::buttonRow()
{
    auto* row = new QHBoxLayout;
    for (QPushButton* action : {m_preview, m_drawAgain, m_fill, m_cancel}) {
        row->addWidget(action);
    }
    row->addStretch();
    row->addWidget(m_eject);
    row->addWidget(m_close);
    return row;
}

// The lambdas refer to the object inside m_rules, not to the local name, so they stay valid after
// this method returns and for as long as m_rules holds that object. The signals are chosen with
// care: activated, textEdited and clicked come from the user and not from the show methods'
// setCurrentIndex() or setText(), so a refresh doesn't feed back into the rules. The toggled
// signal is the exception, and showBudget() blocks it.
void StickWindow::bind()
{
    StickRules& rules = *m_rules;
    connect(m_sessionSet, &QPushButton::clicked, this, [&rules] { rules.SessionSet_Click(); });
    connect(m_loadSet, &QPushButton::clicked, this, [&rules] { rules.LoadSet_Click(); });
    connect(m_addFolder, &QPushButton::clicked, this, [&rules] { rules.AddFolder_Click(); });
    connect(m_addExclude, &QPushButton::clicked, this, [&rules] { rules.AddExclude_Click(); });
    // The row is read at the moment of the click, so the rules get the selection as it is then.
    connect(m_removeFolder, &QPushButton::clicked, this,
        [this, &rules] { rules.RemoveFolder_Click(selectedRow(m_searchList)); });
    connect(m_removeExclude, &QPushButton::clicked, this,
        [this, &rules] { rules.RemoveExclude_Click(selectedRow(m_excludeList)); });
    connect(m_target, &QComboBox::activated, this, [&rules](int index) { rules.Target_Change(index); });
    connect(m_refreshDrives, &QPushButton::clicked, this, [&rules] { rules.RefreshDrives_Click(); });
    // The path goes to the rules as bytes in the file system's encoding; showTarget() decodes it
    // the same way, so the two texts can be compared.
    connect(m_musicFolder, &QLineEdit::textEdited, this,
        [&rules](const QString& text) { rules.MusicFolder_Change(QFile::encodeName(text).toStdString()); });
    connect(m_profile, &QComboBox::activated, this, [&rules](int index) {
        // The combo box reports a plain int, so it is checked against the table's size before it
        // is used as an index.
        if (index >= 0 && static_cast<std::size_t>(index) < std::size(kStickProfiles)) {
            rules.Profile_Change(kStickProfiles[static_cast<std::size_t>(index)]);
        }
    });
    connect(m_customOptions, &QPushButton::clicked, this, &StickWindow::CustomOptions_Click);
    // The two radio buttons exclude each other, so m_budgetFree toggles whichever of them is
    // clicked. Connecting m_budgetMegabytes as well would report each switch twice.
    connect(m_budgetFree, &QRadioButton::toggled, this, &StickWindow::budgetEdited);
    connect(m_budgetText, &QLineEdit::textEdited, this, &StickWindow::budgetEdited);
    connect(m_preview, &QPushButton::clicked, this, [&rules] { rules.Preview_Click(); });
    connect(m_drawAgain, &QPushButton::clicked, this, [&rules] { rules.DrawAgain_Click(); });
    connect(m_fill, &QPushButton::clicked, this, [&rules] { rules.Fill_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [&rules] { rules.Cancel_Click(); });
    connect(m_eject, &QPushButton::clicked, this, [&rules] { rules.Eject_Click(); });
    // The button and the close key go through close(), so closeEvent() tells the rules in both
    // cases.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

// Both halves of the budget are sent each time, so one slot serves the radio button and the text,
// and the rules get a matching pair. The text is passed on unparsed.
void StickWindow::budgetEdited()
{
    m_rules->Budget_Change(m_budgetFree->isChecked(), m_budgetText->text().toStdString());
}

// On Cancel the result is empty and the rules hear nothing, so the earlier choices stand.
void StickWindow::CustomOptions_Click()
{
    if (const std::optional<CustomChoices> choices
        = StickCustomDialog::ask(this, m_rules->custom(), m_rules->mediaChoicesEnabled())) {
        m_rules->Custom_Change(*choices);
    }
}

// The rules are told before the window goes, and the close is accepted even while a run is under
// way.
void StickWindow::closeEvent(QCloseEvent* event)
{
    m_rules->Form_Unload();
    event->accept();
}

// The last chosen file is passed to the dialog the next time. A cancelled dialog leaves it as it
// was, since m_setFileName changes only when there is a path.
std::optional<std::string> StickWindow::askForSetFile()
{
    std::optional<std::string> path = FileDialog::show(this, {SetFileDialog::Kind::Open, m_setFileName});
    if (path) {
        m_setFileName = *path;
    }
    return path;
}

std::optional<std::string> StickWindow::askForFolder(std::string_view title)
{
    return StickFolderDialog::show(this, title);
}

// `parts` can name several parts at once, so these are separate tests and not a choice of one.
// Controls comes last because showControls() may move the keyboard and looks at which widgets are
// hidden, which the parts before it can change.
void StickWindow::refresh(StickPart parts)
{
    if (Has(parts, StickPart::Source)) {
        showSource();
    }
    if (Has(parts, StickPart::Target)) {
        showTarget();
    }
    if (Has(parts, StickPart::Profile)) {
        showProfile();
    }
    if (Has(parts, StickPart::Budget)) {
        showBudget();
    }
    if (Has(parts, StickPart::Plan)) {
        showPlan();
    }
    if (Has(parts, StickPart::Progress)) {
        m_progress->setValue(m_rules->progressPermille());
        m_progress->setVisible(m_rules->progressShown());
        m_progressText->setText(Shown(m_rules->progressText()));
    }
    if (Has(parts, StickPart::Summary)) {
        showEnd();
    }
    if (Has(parts, StickPart::Notice)) {
        m_notice->setText(Shown(m_rules->notice()));
        m_notice->setVisible(!m_rules->notice().empty());
    }
    if (Has(parts, StickPart::Controls)) {
        showControls();
    }
}

void StickWindow::showSource()
{
    m_sourceText->setText(Shown(m_rules->sourceText()));
    m_searchModel->assign(m_rules->directorySet().searchDirs);
    m_excludeModel->assign(m_rules->directorySet().excludeDirs);
}

void StickWindow::showTarget()
{
    // Clearing and refilling the box changes its current row several times; the blocker keeps
    // these passing states from being signalled.
    const QSignalBlocker blocker(m_target);
    m_target->clear();
    for (const std::string& choice : m_rules->targetChoices()) {
        m_target->addItem(Shown(choice));
    }
    m_target->setPlaceholderText(Shown(m_rules->targetPlaceholder()));
    m_target->setCurrentIndex(m_rules->targetIndex());
    m_targetText->setText(Shown(m_rules->targetText()));
    const QString folder = QFile::decodeName(QByteArray::fromStdString(m_rules->musicFolder()));
    // setText() moves the cursor to the end. While the user types in the middle of the path, the
    // rules already hold the same text, so skipping the call keeps the cursor where it is.
    if (m_musicFolder->text() != folder) {
        m_musicFolder->setText(folder);
    }
}

// The row is the profile's position in kStickProfiles, the reverse of the lookup in bind().
void StickWindow::showProfile()
{
    const auto* const profile = std::ranges::find(kStickProfiles, m_rules->profile());
    m_profile->setCurrentIndex(static_cast<int>(profile - std::begin(kStickProfiles)));
    m_profileNote->setText(Shown(m_rules->profileNote()));
    m_customOptions->setVisible(m_rules->customShown());
}

void StickWindow::showBudget()
{
    // toggled also fires when code changes a button. Without the blockers, showing the budget
    // would call budgetEdited() and send a half-updated state to the rules.
    const QSignalBlocker freeBlocker(m_budgetFree);
    const QSignalBlocker megabytesBlocker(m_budgetMegabytes);
    // Both calls are needed: Qt ignores unchecking the checked button of an exclusive pair. When
    // the rules switch to megabytes, this line does nothing, and checking the other button on the
    // next line is what unchecks this one.
    m_budgetFree->setChecked(m_rules->budgetIsFreeSpace());
    m_budgetMegabytes->setChecked(!m_rules->budgetIsFreeSpace());
    // As with the music folder, the text is replaced only when it differs, so typing doesn't throw
    // the cursor to the end.
    if (m_budgetText->text().toStdString() != m_rules->budgetMegabytes()) {
        m_budgetText->setText(Shown(m_rules->budgetMegabytes()));
    }
}

void StickWindow::showPlan()
{
    // clear() deletes the old rows. The new ones are collected first and added in one call, which
    // makes the tree their owner and spares it an update for each row.
    m_planList->clear();
    QList<QTreeWidgetItem*> items;
    for (const PlanRowText& row : m_rules->planRows()) {
        auto* item = new QTreeWidgetItem({Shown(row.title), Shown(row.artist), Shown(row.size)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items.push_back(item);
    }
    m_planList->addTopLevelItems(items);
    m_seedText->setText(Shown(m_rules->seedText()));
    m_spaceBar->setBar(m_rules->spaceBar());
    m_spaceBarText->setText(spaceBarLegend());
    // An empty text from the rules means there is no bar to show; spaceBarLegend() goes by the
    // same test, so the bar and its legend come and go together.
    m_spaceBar->setVisible(!m_rules->spaceBarText().empty());
}

QString StickWindow::spaceBarLegend() const
{
    if (m_rules->spaceBarText().empty()) {
        return {};
    }
    // Each part behind a square of its colour in the bar; the free part's is the bar's empty one.
    const std::array<std::string, 3> legend = SpaceBarLegend(m_rules->spaceBar());
    // The Mid and Highlight colours are those StickSpaceBar::paintEvent() fills with, in the same
    // order as the legend's parts. A change of colour or order there has to be made here too.
    const QString squares[] = {
        QStringLiteral("<span style=\"color:%1\">&#9632;</span>").arg(palette().color(QPalette::Mid).name()),
        QStringLiteral("<span style=\"color:%1\">&#9632;</span>").arg(palette().color(QPalette::Highlight).name()),
        QStringLiteral("&#9633;"),
    };
    QString text;
    for (std::size_t part = 0; part < legend.size(); ++part) {
        // The legend's words are escaped because the label reads HTML: a < or & in them would
        // otherwise be taken as markup. Parts after the first get a gap in front.
        text += (part == 0 ? QString() : QStringLiteral("&nbsp;&nbsp; ")) + squares[part] + QStringLiteral("&nbsp;")
            + Shown(legend[part]).toHtmlEscaped();
    }
    return text;
}

void StickWindow::showEnd()
{
    QString lines;
    for (const std::string& line : m_rules->summaryLines()) {
        lines += Shown(line) + QLatin1Char('\n');
    }
    // trimmed() drops the newline left after the last line, which would show as an empty line at
    // the end.
    m_summary->setPlainText(lines.trimmed());
    m_summary->setVisible(!m_rules->summaryLines().empty());
    m_ejectAdvice->setText(Shown(m_rules->ejectAdvice()));
    m_ejectAdvice->setVisible(!m_rules->ejectAdvice().empty());
}

// Enabled states come from the rules' can... methods alone, so a rule about when a control can be
// used belongs there. The plan list and the summary are left out, so they can be scrolled during a
// run.
void StickWindow::showControls()
{
    const StickRules& rules = *m_rules;
    // Qt moves the keyboard off a control it disables, to whatever comes next; this window picks.
    QWidget* const focused = focusWidget();
    for (QWidget* editor : std::initializer_list<QWidget*>{m_searchList, m_excludeList, m_sessionSet, m_loadSet,
             m_addFolder, m_removeFolder, m_addExclude, m_removeExclude, m_target, m_refreshDrives, m_musicFolder,
             m_profile, m_customOptions, m_budgetFree, m_budgetMegabytes}) {
        editor->setEnabled(rules.canEdit());
    }
    // The amount has a condition of its own and so isn't in the list above: it can be edited only
    // while the megabytes choice is the one in force.
    m_budgetText->setEnabled(rules.canEdit() && !rules.budgetIsFreeSpace());
    m_preview->setEnabled(rules.canPreview());
    m_drawAgain->setEnabled(rules.canDrawAgain());
    m_fill->setEnabled(rules.canFill());
    m_cancel->setEnabled(rules.canCancel());
    m_eject->setVisible(rules.ejectShown());
    m_eject->setEnabled(rules.canEject());
    // The keyboard stays on a control that can be used: Cancel during a run, the next step after it.
    if (focused == nullptr || !focused->isEnabled() || focused->isHidden()) {
        // The first usable button wins. With Cancel and Eject unusable and Fill enabled, the
        // keyboard goes to Fill; if none of the four can be used, it stays where Qt put it.
        for (QPushButton* next : {m_cancel, m_eject, m_fill, m_preview}) {
            if (next->isEnabled() && !next->isHidden()) {
                next->setFocus();
                break;
            }
        }
    }
}

} // namespace vantoli
