#pragma once

#include "platform/string_list.h"

#include <QAbstractListModel>

namespace vantoli
{

// A list box's content: the core's ordered byte-string list, shown through QFile::decodeName.
class StringListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    const StringList& items() const { return m_items; }
    void assign(StringList items);
    void append(std::string item);
    void removeAt(int row);
    void clear() { assign({}); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    StringList m_items;
};

} // namespace vantoli
