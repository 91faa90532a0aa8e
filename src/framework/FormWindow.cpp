#include "FormWindow.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace framework {

using platform::widgets::guarded;

namespace {

// The plain record grid that holds `control` (the grid itself or its in-place editor), or null. Only the
// exact plain grid counts: banded and other grid kinds are ordinary controls for the Enter key.
platform::widgets::DbGrid* plainGridOf(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(w)) {
            if (w->metaObject() == &platform::widgets::DbGrid::staticMetaObject)
                return static_cast<platform::widgets::DbGrid*>(w);
            return nullptr;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool isMultiLine(const QWidget* control) {
    return qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control);
}

} // namespace

FormWindow::FormWindow(QWidget* parent) : QDialog(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    m_layout->addWidget(m_clientArea, 1);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    // Key preview: the form sees the keys of its controls before they do.
    qApp->installEventFilter(this);
}

FormWindow::~FormWindow() {
    qApp->removeEventFilter(this);
}

void FormWindow::initialize() {
    if (m_initialized)
        return;
    m_initialized = true;
    FormCreate(this);
}

void FormWindow::finalize() {
    if (m_finalized)
        return;
    m_finalized = true;
    guarded(this, [this] { FormDestroy(this); });
}

void FormWindow::FormCreate(QObject*) {}

void FormWindow::FormDestroy(QObject*) {}

void FormWindow::setVisible(bool visible) {
    if (visible && !m_initialized)
        guarded(this, [this] { initialize(); });
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved) &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        centreOnOwner();
    QDialog::setVisible(visible);
}

void FormWindow::centreOnOwner() {
    // The owner is the window the form belongs to or, for a form made without one, the window the user
    // opened it from; a form opened from nowhere takes the middle of its screen.
    QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (owner == this || (owner && !owner->isVisible()))
        owner = nullptr;
    const QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect around = owner ? owner->frameGeometry() : area;
    QRect frame = frameGeometry();
    frame.moveCenter(around.center());
    // Whole on the screen when the owner is near an edge (a form larger than the screen stays centred).
    if (frame.width() <= area.width())
        frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    if (frame.height() <= area.height())
        frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    move(frame.topLeft());
}

void FormWindow::buildToolBarStrip(QWidget* host) {
    m_strip = std::make_unique<ToolBarStrip>(host ? host : this, QStringLiteral("ToolBar1"));
    Panel_ToolBar = m_strip->Panel_ToolBar;
    Panel_TopToolBar = m_strip->Panel_TopToolBar;
    ToolBar1 = m_strip->toolBar;
    Bevel_Panel = m_strip->Bevel_Panel;
    if (!host)
        m_layout->insertWidget(0, Panel_ToolBar);
    else if (host->layout())
        host->layout()->addWidget(Panel_ToolBar);
}

void FormWindow::addToolBarWidget(QWidget* widget) {
    m_strip->addWidget(widget);
}

QWidget* FormWindow::addToolBarGap(const QString& name, int width) {
    return m_strip->addGap(name, width);
}

platform::widgets::SpeedButton* FormWindow::addToolBarButton(const QString& name, const QString& caption,
                                                             int picture) {
    return m_strip->addButton(name, caption, platform::widgets::SpeedButton::Picture(picture));
}

QWidget* FormWindow::addToolBarDivider(const QString& name) {
    return m_strip->addDivider(name);
}

void FormWindow::setBorderStyle(BorderStyle style) {
    m_borderStyle = style;
    setClientSize(width(), height());
}

void FormWindow::setClientSize(int width, int height) {
    if (m_borderStyle == BorderStyle::Single) {
        setFixedSize(width, height);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    }
}

QWidget* FormWindow::focusedControl() const {
    QWidget* w = QApplication::focusWidget();
    if (w && w->window() == this)
        return w;
    // Not the active window: the control that will have the focus when it is.
    w = focusWidget();
    return w && w != this ? w : nullptr;
}

void FormWindow::clearControlFocus() {
    if (QWidget* w = focusedControl())
        w->clearFocus();
}

bool FormWindow::canFocus(const QWidget* control) {
    return control && control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus;
}

void FormWindow::applyEnterRule(QChar& Key, bool multiLineKeepsEnter) {
    if (Key.unicode() != kEnter)
        return;
    QWidget* control = focusedControl();
    if (platform::widgets::DbGrid* grid = plainGridOf(control)) {
        // The record grid moves along the row and wraps at its end; the row stays where it is.
        const int columns = grid->columnCount();
        int next = grid->selectedColumn();
        for (int step = 0; step < columns; ++step) {
            next = next + 1 >= columns ? 0 : next + 1;
            if (!grid->isColumnHidden(next))
                break;
        }
        if (columns > 0)
            grid->setSelectedColumn(next);
        return;
    }
    if (multiLineKeepsEnter && isMultiLine(control))
        return;
    Key = QChar();
    focusNextChild();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !OnKeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != this)
        return false;
    // A key the focused control ignores travels up to its parents; the form previews it only once, on its
    // way to the control that has the focus (or to the form itself when no control has it).
    QWidget* focus = QApplication::focusWidget();
    if (focus ? target != focus : target != this)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const auto modifiers = keyEvent->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
        if (modifiers != Qt::NoModifier)
            return false;
        key = QChar(kEnter);
    } else if (keyEvent->text().size() == 1 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        key = keyEvent->text().at(0);
    } else {
        return false;
    }
    bool swallowed = false;
    guarded(this, [&] {
        OnKeyPress(this, key);
        swallowed = key.isNull();
    });
    return swallowed;
}

void FormWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (OnShow)
        guarded(this, [&] { OnShow(this); });
    runActivate();
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && isVisible())
        runActivate();
    return QDialog::event(event);
}

void FormWindow::runActivate() {
    if (OnActivate)
        guarded(this, [&] { OnActivate(this); });
}

void FormWindow::closeEvent(QCloseEvent* event) {
    CloseAction action = CloseAction::Hide;
    if (OnClose) {
        bool completed = false;
        guarded(this, [&] {
            OnClose(this, action);
            completed = true;
        });
        // A close handler that failed has shown its error; the form stays open with what the user typed.
        if (!completed)
            action = CloseAction::None;
    }
    if (action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    m_closing = true;
    QDialog::done(QDialog::Rejected);
    m_closing = false;
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // A dialog would close on Esc and press its default button on Enter. These screens close only through
    // their own commands (Esc is a short-cut of "&Sair" where a screen has one) and Enter follows the Enter
    // rule, so neither key does anything more when it reaches the form.
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->ignore();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void FormWindow::reject() {
    // Esc, the window system and the dialog's own reject all take the path of a close, so the form's close
    // handler is asked every time.
    if (m_closing)
        QDialog::reject();
    else
        close();
}

} // namespace framework
