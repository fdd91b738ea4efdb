/*
 * Shows a directory model as a flat list in which each list row stands for the model row of the
 * same number. Opening a directory changes the model first and then rebuilds the rows, and the
 * highlight is turned back into a model entry when asked for.
 */
#include "frontends/qt/dir_browser.h"
#include "frontends/qt/fit_width_delegate.h"
#include "frontends/qt/twips.h"

#include <QFile>
#include <QKeyEvent>

namespace vantoli
{

namespace
{

constexpr int kIndentRole = Qt::UserRole;

// Shifts each entry right by its indentation, so that the ancestors read as a tree.
class IndentDelegate : public FitWidthDelegate
{
public:
    using FitWidthDelegate::FitWidthDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so a deeper entry gets less width: at 16 pixels a level, level
        // 2 starts 32 pixels in.
        indented.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt());
        FitWidthDelegate::paint(painter, indented, index);
    }
};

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
    // Returning before fill() keeps the old rows, highlight and scroll position.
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
    for (int index = 0; index < static_cast<int>(m_dirs.rowCount()); ++index) {
        const BrowserRow row = m_dirs.row(index);
        auto* item = new QListWidgetItem(
            row.openFolder ? openFolder : folder, QFile::decodeName(QByteArray::fromStdString(row.shown)), this);
        item->setData(kIndentRole, row.level * twipsToPixels(kBrowserIndentTwips));
    }
    // The chain from the root stays in view, however far down the last listing was scrolled.
    scrollToTop();
    // clear() dropped the current row, so it is set again once the rows exist.
    setCurrentRow(m_dirs.openRow());
}

int DirBrowser::highlightedEntry() const
{
    // With three ancestors, row 0 gives -3, row 2 gives -1 and row 3 gives 0.
    return m_dirs.entryOfRow(currentRow());
}

void DirBrowser::keyPressEvent(QKeyEvent* event)
{
    if (event->text().isEmpty()) {
        QListWidget::keyPressEvent(event);
        return;
    }
    // Enter and Space carry text too, so they end here, and the list's own type-ahead search gets
    // no characters.
    emit characterKey(event->text().front().unicode());
}

} // namespace vantoli
