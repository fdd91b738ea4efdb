#pragma once

#include <QString>

#include <string_view>

namespace vantoli
{

// The stick window's texts are UTF-8, as the rules write them.
inline QString Shown(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A widget with the object name the tests find it by.
template <typename Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace vantoli
