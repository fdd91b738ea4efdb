#include "frontends/qt/form1.h"
#include "frontends/qt/message_box.h"
#include "frontends/qt/string_list_model.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace vantoli
{

namespace
{

QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The run holds the rules, which outlive the window if a close during the walk deletes it.
void Form1::PickEm_Click()
{
    const std::shared_ptr<Form1Rules> rules = m_rules;
    rules->PickEm_Click();
}

void Form1::ListName_LostFocus()
{
    if (const std::optional<std::string> replacement = m_rules->ListName_LostFocus(listNameText())) {
        ListName->setText(QFile::decodeName(QByteArray::fromStdString(*replacement)));
    }
}

// The list-name rule runs when the focus moves to another control of this window; not when the
// window loses the focus or a context menu opens.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListName && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ListName_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::showMessage(std::string_view title, std::string_view prompt)
{
    MessageBox::critical(this, utf8(title), utf8(prompt));
}

bool Form1::pumpEvents()
{
    if (m_pumpObserver) {
        m_pumpObserver();
    }
    // The window may be closed, and deleted, while events run.
    const QPointer<Form1> window(this);
    QCoreApplication::processEvents();
    return !window.isNull();
}

// A held caption is set with the button's updates off, so that setting it posts no repaint; the
// repaint the rules ask for turns them on until the next caption.
void Form1::showPickEmCaption(std::string_view caption)
{
    if (m_captionHeld) {
        PickEm->setUpdatesEnabled(false);
    }
    PickEm->setText(utf8(caption));
}

void Form1::holdPickEmRepaints(bool hold)
{
    m_captionHeld = hold;
    PickEm->setUpdatesEnabled(!hold);
}

void Form1::repaintPickEmCaption()
{
    PickEm->setUpdatesEnabled(true);
}

void Form1::showPlaylist(const StringList& playlist)
{
    m_playlist->assign(playlist);
}

void Form1::showTotal(std::string_view total)
{
    finalSize->setText(utf8(total));
}

std::string Form1::budgetText()
{
    return Combo1->currentText().toStdString();
}

std::string Form1::listNameText()
{
    return QFile::encodeName(ListName->text()).toStdString();
}

} // namespace vantoli
