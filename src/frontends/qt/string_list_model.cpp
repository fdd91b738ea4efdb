/*
 * Holds a list of strings for Qt views: each change to m_items is bracketed by the matching begin
 * and end calls, so attached views stay in step with the rows.
 */
#include "frontends/qt/string_list_model.h"

#include <QFile>

namespace vantoli
{

void StringListModel::assign(StringList items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void StringListModel::append(std::string item)
{
    const int row = static_cast<int>(m_items.size());
    // First and last row are both inclusive and counted before the push: with three items, the new
    // one is announced as row 3 to 3.
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(std::move(item));
    endInsertRows();
}

void StringListModel::removeAt(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

int StringListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant StringListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    const std::string& item = m_items[static_cast<std::size_t>(index.row())];
    // fromRawData copies nothing; the bytes need to last only until decodeName has built its own
    // string.
    return QFile::decodeName(QByteArray::fromRawData(item.data(), static_cast<qsizetype>(item.size())));
}

} // namespace vantoli
