#include "windows/form1.h"
#include "sets/set_file.h"
#include "windows/dir_browser.h"
#include "windows/fit_width_delegate.h"
#include "windows/string_list_model.h"
#include "windows/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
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

constexpr char kSessionFile[] = "session.vtl";

const QSize kDesignedSize(twipsToPixels(8064), twipsToPixels(6492));

template <typename Control> Control* place(QWidget* window, const char* name, int left, int top, int width, int height)
{
    auto* control = new Control(window);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(twipsRect(left, top, width, height));
    return control;
}

QPushButton* button(QWidget* window, const char* name, const char* caption, const char* toolTip, int left, int top,
    int width, int height)
{
    auto* control = place<QPushButton>(window, name, left, top, width, height);
    control->setText(QString::fromLatin1(caption));
    control->setToolTip(QString::fromLatin1(toolTip));
    control->setAutoDefault(false);
    return control;
}

QLabel* label(QWidget* window, const char* name, const char* caption, int left, int top, int width, int height)
{
    auto* control = place<QLabel>(window, name, left, top, width, height);
    control->setText(QString::fromLatin1(caption));
    return control;
}

QListView* listBox(QWidget* window, const char* name, StringListModel* model, const char* toolTip, int left, int top,
    int width, int height)
{
    auto* control = place<QListView>(window, name, left, top, width, height);
    control->setModel(model);
    // A long path keeps its start and its last names in view.
    control->setItemDelegate(new FitWidthDelegate(control));
    control->setTextElideMode(Qt::ElideMiddle);
    control->setToolTip(QString::fromLatin1(toolTip));
    control->setSelectionMode(QAbstractItemView::SingleSelection);
    control->setUniformItemSizes(true); // a playlist of 100,000 entries is laid out at once
    control->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return control;
}

QLineEdit* textBox(QWidget* window, const char* name, const char* text, int left, int top, int width, int height)
{
    auto* control = place<QLineEdit>(window, name, left, top, width, height);
    control->setMaxLength(std::numeric_limits<int>::max());
    control->setText(QString::fromLatin1(text));
    return control;
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent)
    , m_searchDirs(new StringListModel(this))
    , m_excludeDirs(new StringListModel(this))
    , m_playlist(new StringListModel(this))
    , m_random(platform::FreshSeed())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vantoli v1.3"));
    setWindowIcon(QIcon(QStringLiteral(":/vantoli/icon.png")));
    // The layout was drawn for an 8 pt sans serif; wider desktop fonts would cut captions short.
    // Arial names it on Windows, and fontconfig gives its metric twin elsewhere.
    setFont(QFont(QStringLiteral("Arial"), 8));
    resize(kDesignedSize);
    createControls();
    openCurrentDirectory();
    connectEvents();
    Form_Load();
    Drive1->setFocus();
}

Form1::~Form1() = default;

// The control table, in tab order.
void Form1::createControls()
{
    Drive1 = place<QComboBox>(this, "Drive1", 120, 120, 1572, 288);
    Drive1->setToolTip(QStringLiteral("Change Search Drive"));
    Dir2 = place<DirBrowser>(this, "Dir2", 120, 480, 1572, 2664);
    Dir2->setToolTip(QStringLiteral("Change Search Directory"));
    AddDir = button(this, "AddDir", "Add", "Add Directory to Search List", 1920, 960, 972, 372);
    RemoveDir = button(this, "RemoveDir", "Remove", "Remove Directory from Seach List", 1920, 1440, 972, 372);

    Combo1 = place<QComboBox>(this, "Combo1", 3840, 3600, 732, 288);
    Combo1->setToolTip(QStringLiteral("Playlist Size"));
    Combo1->setEditable(true);
    Combo1->setCompleter(nullptr); // typing "1" must stay "1", not become "16"
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems({QStringLiteral("64"), QStringLiteral("32"), QStringLiteral("16")});
    Combo1->setCurrentIndex(1);
    Combo1->lineEdit()->setMaxLength(std::numeric_limits<int>::max());

    PickEm = button(this, "PickEm", "Pick 'Em", "Generate the Playlist", 5160, 3360, 1092, 612);
    SearchDirList
        = listBox(this, "SearchDirList", m_searchDirs, "List of Directories to Search", 3000, 840, 4812, 1008);
    List1 = listBox(this, "List1", m_playlist, "Current Playlist", 120, 4080, 7692, 1968);
    Label1 = label(this, "Label1", "Random playlists", 5880, 120, 1932, 372);
    Label2 = label(this, "Label2", "MB", 4680, 3600, 372, 252);
    Label3 = label(this, "Label3", "Directories to Seach:", 3000, 600, 1572, 252);
    P = label(this, "P", "Playlist:", 120, 3840, 612, 252);
    Label5 = label(this, "Label5", "Directories to Exclude", 3000, 1920, 1812, 252);
    ExcludeDirList
        = listBox(this, "ExcludeDirList", m_excludeDirs, "List of Directories to Exclude", 3000, 2160, 4812, 1008);
    AddExcludeDir = button(this, "AddExcludeDir", "Add", "Add Exclusion", 1920, 2280, 972, 372);
    RemoveExcludeDir = button(this, "RemoveExcludeDir", "Remove", "Remove Exclusion", 1920, 2760, 972, 372);
    finalSize = textBox(this, "finalSize", "0", 1080, 6120, 1092, 288);
    Label4 = label(this, "Label4", "Total Size:", 240, 6120, 972, 252);
    LoadSet = button(this, "LoadSet", "Load Set", "", 1920, 120, 1092, 372);
    SaveSet = button(this, "SaveSet", "Save Set", "", 3120, 120, 1092, 372);
    ClearSet = button(this, "ClearSet", "Clear Set", "", 4320, 120, 1092, 372);
    ListName = textBox(this, "ListName", "vantoli", 1080, 3600, 2292, 288);
    Label6 = label(this, "Label6", "List Name (.m3u)", 1080, 3360, 1932, 252);
    Label7 = label(this, "Label7", "List Size", 3840, 3360, 732, 252);

    QWidget* const tabOrder[] = {Drive1, Dir2, AddDir, RemoveDir, Combo1, PickEm, SearchDirList, List1, ExcludeDirList,
        AddExcludeDir, RemoveExcludeDir, finalSize, LoadSet, SaveSet, ClearSet, ListName};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
}

void Form1::connectEvents()
{
    connect(PickEm, &QPushButton::clicked, this, &Form1::PickEm_Click);
    connect(LoadSet, &QPushButton::clicked, this, &Form1::LoadSet_Click);
    connect(SaveSet, &QPushButton::clicked, this, &Form1::SaveSet_Click);
    connect(ClearSet, &QPushButton::clicked, this, &Form1::ClearSet_Click);
    connect(AddDir, &QPushButton::clicked, this, &Form1::AddDir_Click);
    connect(RemoveDir, &QPushButton::clicked, this, &Form1::RemoveDir_Click);
    connect(AddExcludeDir, &QPushButton::clicked, this, &Form1::AddExcludeDir_Click);
    connect(RemoveExcludeDir, &QPushButton::clicked, this, &Form1::RemoveExcludeDir_Click);
    connect(Drive1, &QComboBox::currentIndexChanged, this, &Form1::Drive1_Change);
    connect(Dir2, &DirBrowser::characterKey, this, &Form1::Dir2_KeyPress);
    ListName->installEventFilter(this);
}

void Form1::Form_Load()
{
    StringList searchDirs;
    StringList excludeDirs;
    LoadSetFile(kSessionFile, searchDirs, excludeDirs);
    m_searchDirs->assign(std::move(searchDirs));
    m_excludeDirs->assign(std::move(excludeDirs));
}

// In the normal state the window keeps its designed size; maximized and minimized it is left alone.
void Form1::Form_Resize()
{
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0
        && size() != kDesignedSize) {
        resize(kDesignedSize);
    }
}

void Form1::Form_Unload()
{
    SaveSetFile(kSessionFile, m_searchDirs->items(), m_excludeDirs->items());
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
    Form_Unload();
    m_closing = true;
    event->accept();
}

} // namespace vantoli
