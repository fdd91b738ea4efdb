#include "frontends/qt/message_box.h"
#include "frontends/qt/exec_modal.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vantoli
{

namespace
{

// Swallows the mouse press that is being delivered, and only that one: a box raised while a press
// was on its way (the press moved the focus, and the focus change raised it) has taken that press's
// release, so the press would leave its button drawn down, or start a drag, once the box is gone.
class InFlightPressDropper : public QObject
{
public:
    explicit InFlightPressDropper(QObject* parent)
        : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
        // Presses after the one in flight belong to the user again.
        QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) {
            return false;
        }
        QCoreApplication::instance()->removeEventFilter(this);
        return true;
    }
};

} // namespace

void MessageBox::critical(QWidget* parent, const QString& title, const QString& prompt)
{
    const bool raisedByPress = QGuiApplication::mouseButtons() != Qt::NoButton;
    QMessageBox box(QMessageBox::Critical, title, prompt, QMessageBox::Ok, parent);
    if (answerer()) {
        answerer()(box);
    } else {
        execModal(box);
    }
    if (raisedByPress) {
        new InFlightPressDropper(QCoreApplication::instance());
    }
}

void MessageBox::setAnswerer(Answerer answer)
{
    answerer() = std::move(answer);
}

MessageBox::Answerer& MessageBox::answerer()
{
    static Answerer answer;
    return answer;
}

} // namespace vantoli
