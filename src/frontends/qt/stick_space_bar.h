#pragma once

#include "app/stick_plan_view.h"

#include <QWidget>

namespace vantoli
{

// The stick's room as one bar: what is on it already, what the plan lands, what stays free.
class StickSpaceBar : public QWidget
{
    Q_OBJECT

public:
    explicit StickSpaceBar(QWidget* parent = nullptr);

    void setBar(const SpaceBar& bar);
    const SpaceBar& bar() const { return m_bar; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpaceBar m_bar;
};

} // namespace vantoli
