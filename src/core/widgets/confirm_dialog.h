#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <QCoro/QCoroTask>

#include "core/widgets/input_owner.h"

class QDialogButtonBox;
class QFrame;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The one dialog shape: a title with a close button, the caller's content, and a
// QDialogButtonBox ("cancel" and the confirm button, in the platform's order; Enter confirms,
// Escape cancels). It is awaited, not called back:
//
//     ConfirmDialog dialog(content, translate("delete"), translate("delete"), this);
//     const bool confirmed = co_await dialog.ask();
//
// Where the confirmation itself does work that may fail (checking a password), a confirm
// handler runs first: the dialog closes as confirmed only when it answers true, and stays open
// with the buttons disabled while it runs. Everything sits on a card (the style sheet's
// "dialogCard": an edge in both themes) with a shadow the dialog paints around it, so it stands
// out from the page even without a window manager.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* content, std::optional<QString> title,
        std::optional<QString> confirmText, QWidget* parent);
    ~ConfirmDialog() override;

    void setConfirmHandler(std::function<QCoro::Task<bool>()> handler);
    // With a cancel handler the cancel button runs it and the dialog stays open (a dialog
    // whose second button acts, such as a filter's reset); Escape and the close button still
    // close it.
    void setCancelHandler(std::function<void()> handler);

    // A press on the page behind the dialog closes it as cancelled; without this it goes
    // nowhere. Either way the press goes no further, so the page stays untouched while the
    // dialog is open, and the keyboard stays with the dialog (see InputOwner).
    void setClosesOnClickOutside(bool closes) { m_closesOnClickOutside = closes; }
    // What a scan made while the dialog is open does (held until it closes by default).
    void setScanRule(InputOwner::ScanRule rule) { m_scanRule = rule; }
    // True when the last close was such a press: the dialog went away without an answer, so
    // the caller keeps what was typed into it (cancel, the close button and Escape are answers).
    bool closedOutside() const { return m_closedOutside; }

    // Opens the dialog (it owns the keyboard until it closes) and ends when it closes: true
    // when confirmed.
    QCoro::Task<bool> ask();

    QString titleText() const;
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }
    // The caller's content, for subclasses that fill it after construction.
    QWidget* content() const { return m_content; }
    // Adds a widget below the content, above the buttons.
    void addToBody(QWidget* widget, int stretch = 0);
    // Adds a button to the row of the dialog's answers, which stays in view however far the
    // body scrolls (a receipt's Share and Print under a receipt taller than the window).
    void addButton(QPushButton* button);
    // Scrolls the body so that `widget` (a refusal just shown, the field it is about) is seen.
    void showInView(QWidget* widget);

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // True while the confirm handler runs.
    bool confirming() const { return m_confirming; }

private:
    QCoro::Task<void> confirm();
    void pressedOutside();
    void refocusAfterRefusal(QWidget* typing);
    void placeOver(const QWidget* host);
    // Places the dialog again once the events at hand are done (content that changed, a
    // window manager that framed it).
    void placeAgain();
    void placeAgainIfMoved(const QEvent* event);

    QFrame* m_card;
    QLabel* m_title;
    QWidget* m_content;
    QVBoxLayout* m_body;
    QWidget* m_scroll; // the body's scroll area
    QDialogButtonBox* m_buttons;
    QHBoxLayout* m_buttonRow;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    std::function<QCoro::Task<bool>()> m_handler;
    std::function<void()> m_cancelHandler;
    bool m_confirming = false;
    bool m_closesOnClickOutside = false;
    bool m_closedOutside = false;
    InputOwner::ScanRule m_scanRule = InputOwner::ScanRule::heldUntilClosed;
    // The window around the card is transparent (see WindowSystem::windowsComposite).
    bool m_translucent = false;
    // The program's window the dialog opens over, and a fit to its content is on its way.
    QPointer<QWidget> m_host;
    bool m_refitting = false;
    // Where the dialog was last placed, and how often the window system has moved it since it
    // opened.
    QRect m_placed;
    int m_windowSystemPlacements = 0;
    QImage m_shadow;
    QRect m_shadowCard;
};

// Asks and answers: true when confirmed; a press beside it is a "no". The dialog is gone when
// this ends.
QCoro::Task<bool> askConfirm(QWidget* parent, QWidget* content,
    std::optional<QString> title = std::nullopt, std::optional<QString> confirmText = std::nullopt);
