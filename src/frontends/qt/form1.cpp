#include "frontends/qt/form1.h"
#include "app/control_tables.h"
#include "frontends/qt/dir_browser.h"
#include "frontends/qt/fit_width_delegate.h"
#include "frontends/qt/string_list_model.h"
#include "frontends/qt/twips.h"
#include "vantoli_version.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>

#include <limits>

namespace vantoli
{

namespace
{

const QSize kDesignedSize(twipsToPixels(kForm1Client.width), twipsToPixels(kForm1Client.height));

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QListView* listBox(QWidget* window, StringListModel* model)
{
    auto* control = new QListView(window);
    control->setModel(model);
    // A long path keeps its start and its last names in view.
    control->setItemDelegate(new FitWidthDelegate(control));
    control->setTextElideMode(Qt::ElideMiddle);
    control->setSelectionMode(QAbstractItemView::SingleSelection);
    control->setUniformItemSizes(true); // a playlist of 100,000 entries is laid out at once
    control->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return control;
}

QLineEdit* textBox(QWidget* window)
{
    auto* control = new QLineEdit(window);
    control->setMaxLength(std::numeric_limits<int>::max());
    return control;
}

QComboBox* budgetBox(QWidget* window)
{
    auto* control = new QComboBox(window);
    control->setEditable(true);
    control->setCompleter(nullptr); // typing "1" must stay "1", not become "16"
    control->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string_view choice : kBudgetChoices) {
        control->addItem(latin1(choice));
    }
    control->setCurrentIndex(kPresetBudgetChoice);
    control->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    return control;
}

} // namespace

Form1::Form1(QWidget* parent)
    : Form1(nullptr, nullptr, parent)
{ }

Form1::Form1(std::unique_ptr<platform::RandomSource> random, Form1Rules::ListerFactory makeLister, QWidget* parent)
    : QWidget(parent)
    , m_searchDirs(new StringListModel(this))
    , m_excludeDirs(new StringListModel(this))
    , m_playlist(new StringListModel(this))
    , m_rules(random ? std::make_shared<Form1Rules>(
                  static_cast<FrontEnd&>(*this), SessionPathAtStart(), std::move(random), std::move(makeLister))
                     : std::make_shared<Form1Rules>(static_cast<FrontEnd&>(*this), SessionPathAtStart()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vantoli v" VANTOLI_SHOWN_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/vantoli/icon.png")));
    // Arial names the table's font on Windows, and fontconfig gives its metric twin elsewhere.
    setFont(QFont(latin1(kControlFont.family), static_cast<int>(kControlFont.points)));
    resize(kDesignedSize);
    createControls();
    openCurrentDirectory();
    connectEvents();
    m_rules->Form_Load();
    Drive1->setFocus();
}

Form1::~Form1() = default;

// Every control of the table, in its place; the focus moves through them in the table's tab order.
void Form1::createControls()
{
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlSpec& entry : Form1Controls()) {
        QWidget* control = nullptr;
        switch (entry.kind) {
        case ControlKind::DriveList:
            control = Drive1 = new QComboBox(this);
            break;
        case ControlKind::DirList:
            control = Dir2 = new DirBrowser(this);
            break;
        case ControlKind::ComboBox:
            control = Combo1 = budgetBox(this);
            break;
        case ControlKind::Button: {
            auto* button = new QPushButton(latin1(entry.caption), this);
            button->setAutoDefault(false);
            control = button;
            break;
        }
        case ControlKind::ListBox:
            control = listBox(this,
                entry.name == "SearchDirList" ? m_searchDirs
                    : entry.name == "List1"   ? m_playlist
                                              : m_excludeDirs);
            break;
        case ControlKind::TextBox: {
            auto* text = textBox(this);
            text->setText(latin1(entry.caption));
            control = text;
            break;
        }
        case ControlKind::Label:
        case ControlKind::Frame:
        case ControlKind::Picture:
            control = new QLabel(latin1(entry.caption), this);
            break;
        }
        control->setObjectName(latin1(entry.name));
        control->setGeometry(twipsRect(entry.place.left, entry.place.top, entry.place.width, entry.place.height));
        if (!entry.toolTip.empty()) {
            control->setToolTip(latin1(entry.toolTip));
        }
        if (entry.tabIndex >= 0) {
            tabOrder.emplace_back(entry.tabIndex, control);
        }
    }
    std::sort(tabOrder.begin(), tabOrder.end());
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    }
    const auto named = [this]<typename Control>(Control*& member, const char* name) {
        member = findChild<Control*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    named(AddDir, "AddDir");
    named(RemoveDir, "RemoveDir");
    named(PickEm, "PickEm");
    named(SearchDirList, "SearchDirList");
    named(List1, "List1");
    named(ExcludeDirList, "ExcludeDirList");
    named(AddExcludeDir, "AddExcludeDir");
    named(RemoveExcludeDir, "RemoveExcludeDir");
    named(finalSize, "finalSize");
    named(LoadSet, "LoadSet");
    named(SaveSet, "SaveSet");
    named(ClearSet, "ClearSet");
    named(ListName, "ListName");
}

void Form1::connectEvents()
{
    connect(PickEm, &QPushButton::clicked, this, &Form1::PickEm_Click);
    connect(LoadSet, &QPushButton::clicked, this, &Form1::LoadSet_Click);
    connect(SaveSet, &QPushButton::clicked, this, &Form1::SaveSet_Click);
    connect(ClearSet, &QPushButton::clicked, this, [this] { m_rules->ClearSet_Click(); });
    connect(AddDir, &QPushButton::clicked, this, [this] { m_rules->AddDir_Click(Dir2->highlightedPath()); });
    connect(RemoveDir, &QPushButton::clicked, this, &Form1::RemoveDir_Click);
    connect(
        AddExcludeDir, &QPushButton::clicked, this, [this] { m_rules->AddExcludeDir_Click(Dir2->highlightedPath()); });
    connect(RemoveExcludeDir, &QPushButton::clicked, this, &Form1::RemoveExcludeDir_Click);
    connect(Drive1, &QComboBox::currentIndexChanged, this, &Form1::Drive1_Change);
    connect(Dir2, &DirBrowser::characterKey, this, &Form1::Dir2_KeyPress);
    bindListSelections();
    ListName->installEventFilter(this);
    // A logout may end the program without a close.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_rules->SessionEnding(); });
}

// In the normal state the window keeps its designed size; maximized and minimized it is left alone.
void Form1::Form_Resize()
{
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0
        && size() != kDesignedSize) {
        resize(kDesignedSize);
    }
}

// Centred on the screen when it first opens, frame included.
void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
        // Without a window manager nobody else gives the new window the keyboard.
        activateWindow();
    }
}

// Queued: a window manager dragging the border ignores a size asked for from inside its own resize.
// A change of state alone asks for nothing: on a restore the window manager gives back the old size
// and place, and asking earlier would move the window to where it was maximized.
void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QMetaObject::invokeMethod(this, &Form1::Form_Resize, Qt::QueuedConnection);
}

// A close during a walk ends the walk at its next pass of the event pump: no fill, no playlist file.
void Form1::closeEvent(QCloseEvent* event)
{
    m_rules->Form_Unload();
    event->accept();
}

} // namespace vantoli
