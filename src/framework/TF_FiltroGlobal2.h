#pragma once

#include "FilterClauses.h"
#include "TF_EntryGrid5.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace platform::db {
class DataSource;
}
namespace platform::widgets {
class SpeedButton;
}

namespace framework {

class ToolBarStrip;

// The filter of every browse screen: the user lists criteria (field, operator, value, joined by "E" or
// "OU"); on OK they become a condition put in the place the browse statement marks for it, tested against
// the database without fetching rows, and only then applied.
class TF_FiltroGlobal2 : public QDialog, public TF_EntryGrid5::FilterDialog {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 8;
    static constexpr int kRowHeight = 29;

    // Plugs the dialog into every browse screen's "&Filtro"; the library does it when it starts and undoes
    // it when it exits.
    static void registerForBrowseScreens();
    static void unregisterForBrowseScreens();

    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // One row of the repeating panel, showing one criterion.
    struct Row {
        QFrame* panel;
        QComboBox* DBComboBox3; // connector
        QComboBox* DBComboBox1; // field
        QComboBox* DBComboBox2; // operator
        QLineEdit* DBEdit1;     // first value
        QLineEdit* DBEdit2;     // second value
    };

    QFrame* Panel_ToolBar;
    QFrame* ToolBar2;
    platform::widgets::SpeedButton* B_OK;
    platform::widgets::SpeedButton* B_Cancela;
    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QToolButton* DBNavigatorInsert;
    QToolButton* DBNavigatorDelete;
    QFrame* DBCtrlGrid1;
    QScrollBar* DBCtrlGrid1ScrollBar;
    QList<Row> rows;

    platform::db::Query Q_Criterio;
    platform::db::UpdateSql Upd_Criterio;
    platform::db::DataSource* DS_Criterio;
    platform::db::Query QryTeste;
    platform::db::ParamList ParametersValues;
    QString CampoDefault;

    // FilterDialog
    platform::db::Query& criteria() override { return Q_Criterio; }
    void Filtro(platform::db::Query& MTable) override;
    bool OK() const override { return m_OK; }

    // Row handlers; `row` is the index of the panel row, 0 to 7.
    void Q_CriterioAfterInsert(platform::db::Query& DataSet);
    void DBComboBox2Change(int row);
    void DBEdit1Click(int row);
    void DBEdit2Click(int row);

    // The record shown in panel row `row`, or 0 when the row is empty.
    int recordOfRow(int row) const;
    // Redraws the panel rows from the criteria list.
    void refreshRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRow(int index);
    void writeField(int row, const char* fieldName, const QString& value);
    QString valueOf(int record, const char* fieldName) const;
    void applyValueBoxStates(int row);
    // Runs the candidate statement without reading rows; answers the database's text when it fails.
    std::optional<QString> candidateFailure(const QStringList& lines, const FilterClauses::Where& where);
    // Binds the browse query's saved values by position and the filter's own by name.
    void bindSaved(platform::db::Query& query, const FilterClauses::Where& where) const;
    void insertRow();
    void deleteRow();

    std::unique_ptr<ToolBarStrip> m_strip;
    QStringList m_fieldNames;
    int m_topRecord = 1;
    bool m_refreshing = false;
    bool m_OK = false;
};

} // namespace framework
