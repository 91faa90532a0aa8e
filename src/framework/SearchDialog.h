#pragma once

#include "framework/SearchClauses.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QRadioButton;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class DbGrid;
class SpeedButton;
} // namespace platform::widgets

namespace framework {

class ToolBarStrip;

// What the library-wide search dialogs share: the white tool-bar strip with "&OK" and "&Cancela", the
// search panel Panel1 that each dialog fills with its own controls, the read-only grid over Query, the
// command menu (F3 search, Enter confirm, Esc cancel) on the window and the grid, the search panel's menu,
// and the reading of the chosen row. Each dialog adds its panel, its search and its Open.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    ~SearchDialog() override;

    // Handlers every dialog has.
    virtual void FormShow(QObject* Sender) = 0;
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    // F3: the dialog's search.
    virtual void Pesquisar1Click(QObject* Sender) = 0;
    void DBGrid1DblClick(QObject* Sender);
    // Sorts by the clicked column: the ORDER BY after the last marker line is replaced, the search stays.
    virtual void DBGrid1TitleClick(int Column);

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar2 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    platform::widgets::SpeedButton* B_OK = nullptr;
    platform::widgets::SpeedButton* B_Cancela = nullptr;

    // The search panel, height 54; its controls are the dialog's own.
    QFrame* Panel1 = nullptr;

    platform::widgets::DbGrid* DBGrid1 = nullptr;
    platform::db::Query Query;
    platform::db::DataSource* DataSource1 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* N1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    // The search panel's menu; its one item, Enter, searches and moves on to the grid.
    QMenu* PopupMenu2 = nullptr;

    // Read only by the plain dialog, whose caller sets them; the others keep them for callers written
    // against all three.
    int ResultField = 0;
    bool WordSearch = false;

protected:
    // `searchCaption` is the caption of the menu's search item Pesquisar1.
    SearchDialog(QWidget* parent, const QString& name, const QString& title, const QSize& size,
                 int buttonWidth, const QString& searchCaption);

    ToolBarStrip& strip() { return *m_strip; }

    // The search panel's menu item (Enter), shown where `holder` is right-clicked. Its Enter is delivered by
    // the dialog's key filter, which must win over the window's Enter of OK1: two live short-cuts on one key
    // would make Qt refuse both.
    QAction* addPanelMenuItem(QWidget* holder, const QString& name, const QString& caption);
    // The radio buttons "&Maiúsculas", "Mi&núsculas", "&Idêntico" in a row at `left`, `top` of Panel1, the
    // first one selected.
    void addCaseButtons(int left, int top, QRadioButton*& upper, QRadioButton*& lower,
                        QRadioButton*& identical);
    // Puts the dialog in the middle of the screen it opens on.
    void centreOnScreen();

    // Closes the query, frames `lines` as its statement and opens it; notes its column names, the only
    // ones a search may name, and checks that `resultField` (1-based) is one of them.
    void openStatement(const QStringList& lines, int resultField);
    // Refuses a `resultField` (1-based) that the open query does not have.
    void checkResultField(int resultField) const;
    // Shows the dialog modally; true when the user confirmed a row.
    bool confirmed();
    // Fills the column box with the query's columns and selects the `defaultField`-th (1-based).
    void fillColumnBox(QComboBox* box, int defaultField);

    // How the case radios ask to compare letters (upper case unless one of the other two is chosen).
    static SearchClauses::CaseMode caseMode(const QRadioButton* lower, const QRadioButton* identical);
    // Narrows the list to the rows whose column chosen in `columnBox` matches `text` under `op` in `mode`.
    // The value is always a bound parameter and the column one of the query's own.
    void searchColumn(const QComboBox* columnBox, const QString& op, SearchClauses::CaseMode mode,
                      const QString& text);

    static bool isEnterKey(const QEvent* event);
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<ToolBarStrip> m_strip;
    // The query's own column names, the only ones a search may name.
    QStringList m_columns;
};

// Closes the dialog's query however a lookup ends, so no lookup leaves rows behind it.
class QueryCloser {
public:
    explicit QueryCloser(platform::db::Query& query) : m_query(query) {}
    ~QueryCloser() { m_query.close(); }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

private:
    platform::db::Query& m_query;
};

} // namespace framework
