#pragma once

#include "ToolBarStrip.h"

#include <QChar>
#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QVBoxLayout;

namespace platform::widgets {
class SpeedButton;
}

namespace framework {

// The plain window every framework screen is built on: a dialog that sees every character key before
// the focused control does (key preview), asks its close handler whether it may close (whatever closes
// it: a button, Esc, the window system, reject()), and runs replaceable show, activate, close and key
// handlers. The handlers are plain members so that a form can park one and put it back later, which the
// detail form's read-only display does with the show handler.
//
// Life cycle in two phases. A constructor only builds controls; a base constructor cannot run a screen's
// own handler, since the screen's part does not exist yet. So FormCreate runs once the whole screen is
// built: at once when the screen is made with create<T>() (Form.h), otherwise just before its first
// showing, the point where Qt polishes a widget. FormDestroy runs while the whole screen still exists:
// when a screen made with create<T>() is deleted (by its owner, its parent or a smart pointer), before any
// part of it is destroyed.
class FormWindow : public QDialog {
    Q_OBJECT
public:
    enum class CloseAction { None, Hide };
    enum class BorderStyle { Single, Sizeable };

    explicit FormWindow(QWidget* parent = nullptr);
    ~FormWindow() override;

    std::function<void(QObject* Sender)> OnShow;
    std::function<void(QObject* Sender)> OnActivate;
    std::function<void(QObject* Sender, CloseAction& Action)> OnClose;
    // Key is the character typed (Enter is character 13); setting it to a null character swallows the key.
    std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;

    // Runs FormCreate, once. create<T>() calls it when the screen is complete; the first showing calls it
    // when nothing did before.
    void initialize();
    // Runs FormDestroy, once, while the whole screen still exists; create<T>()'s screens call it as their
    // deletion starts.
    void finalize();
    bool isInitialized() const { return m_initialized; }

    // The form is created (its controls all exist) and about to be used; the screen's own setting up.
    virtual void FormCreate(QObject* Sender);
    // The form is about to be destroyed; the screen's own cleaning up, while every part of it is alive.
    virtual void FormDestroy(QObject* Sender);

    // The control that was designed to have the focus when the form opens (may be null).
    QWidget* ActiveControl = nullptr;

    // The control that has the keyboard focus in this window, or null.
    QWidget* focusedControl() const;
    // Takes the focus off every control of the form, so that a control's pending text is written.
    void clearControlFocus();
    static bool canFocus(const QWidget* control);

    // The area below the tool-bar strip, where a screen puts its own controls.
    QWidget* clientArea() const { return m_clientArea; }

    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_borderStyle; }
    // Size of the window's client area, kept fixed under a single border.
    void setClientSize(int width, int height);

    // The Enter-key rule shared by every framework screen: Enter moves on to the next control as Tab
    // would (the key is swallowed); in a plain data grid it selects the next column, wrapping within the
    // row, and the key goes on to the grid; in a multi-line text box it breaks the line when
    // `multiLineKeepsEnter`, else it moves on like anywhere else.
    void applyEnterRule(QChar& Key, bool multiLineKeepsEnter);

    static constexpr ushort kEnter = 13;

protected:
    // The tool-bar strip (ToolBarStrip) with its row named ToolBar1; `host` is where the strip goes (the
    // window's top by default).
    void buildToolBarStrip(QWidget* host = nullptr);

public:
    // Puts `widget` at the right end of ToolBar1's row. A widget hidden later simply leaves its place to the
    // next one, as a hidden tool-bar button does.
    void addToolBarWidget(QWidget* widget);
    // A fixed gap of `width` pixels in ToolBar1 (a tool-bar separator).
    QWidget* addToolBarGap(const QString& name, int width);
    // A thin vertical divider between groups of buttons.
    QWidget* addToolBarDivider(const QString& name);
    // A flat command button of the strip, 65 x 26 with its caption under its picture, added at the right end.
    platform::widgets::SpeedButton* addToolBarButton(const QString& name, const QString& caption,
                                                     int picture);

protected:
    QVBoxLayout* windowLayout() const { return m_layout; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

public:
    void reject() override;
    // The first showing initializes a form that nobody initialized before.
    void setVisible(bool visible) override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

private:
    void runActivate();
    // Places the form in the middle of its owner window (see the definition), whole on the screen.
    void centreOnOwner();

    QVBoxLayout* m_layout;
    std::unique_ptr<ToolBarStrip> m_strip;
    QWidget* m_clientArea;
    BorderStyle m_borderStyle = BorderStyle::Single;
    bool m_closing = false;
    bool m_initialized = false;
    bool m_finalized = false;
};

} // namespace framework
