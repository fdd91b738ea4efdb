#include "frontends/qt/dir_browser.h"
#include "app/browser_rules.h"
#include "frontends/qt/fit_width_delegate.h"

#include <QFile>
#include <QKeyEvent>

namespace vantoli
{

namespace
{

constexpr int kDepthRole = Qt::UserRole;
constexpr int kIndentPerLevel = 8;

// Shifts each entry right by its depth, so that the ancestors read as a tree.
class IndentDelegate : public FitWidthDelegate
{
public:
    using FitWidthDelegate::FitWidthDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + index.data(kDepthRole).toInt() * kIndentPerLevel);
        FitWidthDelegate::paint(painter, indented, index);
    }
};

QString shownName(const std::string& dir, bool isRoot)
{
    return QFile::decodeName(QByteArray::fromStdString(ShownName(dir, isRoot)));
}

} // namespace

DirBrowser::DirBrowser(QWidget* parent)
    : QListWidget(parent)
    , m_dirs(m_lister)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { open(highlightedPath()); });
}

bool DirBrowser::open(const std::string& dir)
{
    if (!m_dirs.open(dir)) {
        return false;
    }
    fill();
    return true;
}

void DirBrowser::fill()
{
    clear();
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon folder = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const int depth = static_cast<int>(m_dirs.ancestors().size());
    for (int level = 0; level < depth; ++level) {
        auto* item = new QListWidgetItem(
            openFolder, shownName(m_dirs.ancestors()[static_cast<std::size_t>(level)], level == 0), this);
        item->setData(kDepthRole, level);
    }
    for (const std::string& subdir : m_dirs.subdirs()) {
        auto* item = new QListWidgetItem(folder, shownName(subdir, false), this);
        item->setData(kDepthRole, depth);
    }
    // The chain from the root stays in view, however far down the last listing was scrolled.
    scrollToTop();
    setCurrentRow(depth - 1);
}

int DirBrowser::highlightedEntry() const
{
    const int ancestors = static_cast<int>(m_dirs.ancestors().size());
    const int row = currentRow();
    return row < 0 ? -1 : row - ancestors;
}

void DirBrowser::keyPressEvent(QKeyEvent* event)
{
    if (event->text().isEmpty()) {
        QListWidget::keyPressEvent(event);
        return;
    }
    emit characterKey(event->text().front().unicode());
}

} // namespace vantoli
