#pragma once

#include <QStyledItemDelegate>

namespace vantoli
{

// Lays every entry of a list out at the list's own width, so that a long one is cut short as the
// view's elide mode says instead of widening the list. With uniform item sizes Qt measures the last
// entry alone, so a list would otherwise scroll sideways or not by whichever entry came last.
class FitWidthDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {0, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};

} // namespace vantoli
