/*
 * Lists the recorded accounting inconsistencies in a read-only grid and prints the same rows as a
 * banded report. The constructor does the whole set-up: query, data source, grid, footer and
 * report layout first, then initialize(), and last the opening of the query. Screen and paper
 * share that one query; the report keeps no rows of its own and asks for the row count and the
 * cell texts through two callbacks. The header texts and the detail columns are filled in by the
 * report's beforePrint hook, because they depend on values read in FormCreate and on the open
 * query.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "TF_Relatorio_Default5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/RegionalSettings.h"
#include "platform/report/Printer.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/SharedRoutines.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace framework {

using platform::db::Field;
using platform::db::FieldKind;
using platform::report::BandKind;
using platform::report::ElementKind;
using platform::report::ReportElement;
using platform::widgets::GridColumn;
using platform::widgets::guarded;
using platform::widgets::SpeedButton;

namespace {

// Captions hold accented letters and are decoded as UTF-8; the field names are plain ASCII, for
// which Latin-1 is enough.
GridColumn column(const char* field, const char* caption, int width) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.readOnly = true;
    c.titleAlignment = Qt::AlignCenter;
    return c;
}

QFont reportFont(double points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// `column` is the field's index in the query, or -1 when the query has no such field; the report's
// data callback answers -1 with an empty text. Positions and widths are in millimetres, the unit
// buildReport() sets.
ReportElement field(const QString& name, int column, double left, double width, Qt::Alignment alignment) {
    ReportElement e;
    e.name = name;
    e.kind = ElementKind::DataText;
    e.dataColumn = column;
    e.left = left;
    e.top = 0.3;
    e.width = width;
    e.font = reportFont(8);
    e.alignment = alignment;
    return e;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    // The base form sets CustomizeWindowHint, with which the title-bar buttons have to be asked
    // for one by one, so the maximize button is added here. Or-ing into windowFlags() keeps the
    // close button and the other hints.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setBorderStyle(BorderStyle::Sizeable);
    setClientSize(885, 560);

    ToolButton1 = addToolBarDivider(QStringLiteral("ToolButton1"));
    B_Imprime = addToolBarButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 int(SpeedButton::Picture::Print));
    B_Imprime->setHint(QStringLiteral("Imprimir o relatório"));

    Q_Inconsistencia.setName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia.sql().add(QStringLiteral("select i.*,"));
    // The grid shows this text, cut to 250 characters. i.* still brings the complete
    // descricao_erro, which the report prints, so both columns are needed.
    Q_Inconsistencia.sql().add(QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"));
    Q_Inconsistencia.sql().add(QStringLiteral("from velda_fis.inconsistencia_contabilizacao i"));
    Q_Inconsistencia.sql().add(QStringLiteral("order by i.data,"));
    Q_Inconsistencia.sql().add(QStringLiteral("i.especie"));
    DS_Inconsistencia = new platform::db::DataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->setDataSet(&Q_Inconsistencia);

    cxGrid1 = new QWidget(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new platform::widgets::DbGrid(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setReadOnly(true);
    // The field names must match the columns of the statement above. DESCRICAO has width 0 because
    // it is the last section, which is stretched below to take the room the other columns leave.
    cxGrid1DBTableView1->setColumns({
        column("CODIGO_EMPRESA", "Empresa", 76),
        column("DATA", "Data", 74),
        column("CHAVE", "Chave", 69),
        column("ESPECIE", "Espécie", 126),
        column("DOCUMENTO", "Documento", 146),
        column("DESCRICAO", "Descrição", 0),
    });
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1->setDataSource(DS_Inconsistencia);
    cxGrid1Footer = new QLabel(cxGrid1);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setContentsMargins(cxGrid1DBTableView1->verticalHeader()->isVisible()
                                          ? cxGrid1DBTableView1->verticalHeader()->sizeHint().width() + 4
                                          : 4,
                                      2, 4, 2);
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(cxGrid1DBTableView1, 1);
    gridLayout->addWidget(cxGrid1Footer);
    auto* clientLayout = new QVBoxLayout(clientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(cxGrid1);
    // Keeps the count in step with the query when the data source reports a change, such as after
    // reopenList().
    connect(DS_Inconsistencia, &platform::db::DataSource::dataSetChanged, this, [this] { updateFooter(); });

    buildReport();
    connect(B_Imprime, &QAbstractButton::clicked, this,
            [this] { guarded(B_Imprime, [this] { B_ImprimeClick(B_Imprime); }); });
    OnShow = [this](QObject* Sender) { FormShow(Sender); };

    initialize(); // FormCreate now, as this screen's: the list below needs the company and period
    // Opened after the grid, the footer and the report are in place, so whatever reacts to the
    // data finds them built.
    Q_Inconsistencia.open();
    updateFooter();
}

// The query is a member and is destroyed right after this body, before the base class deletes the
// child widgets. Closing it here happens while the grid, the data source and the footer still
// exist.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    Q_Inconsistencia.close();
}

// Reads the two header texts once and stores them for RelatorioBeforePrint(). Both ends of the
// period are the server's current date, not the workstation's and not taken from the rows, so the
// text is the same formatted day twice with " a " between.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = shared::GetNomeEmpresa(shared::GetEmpresaAtual().toDouble());
    const QString today =
        platform::db::RegionalSettings::current().formatDate(shared::GetDataServidor().date());
    sPeriodoContabil = today + QStringLiteral(" a ") + today;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject*) {
    // The base form has nothing of its own to do when shown.
}

// Does not reopen the query: the report reads the rows the list currently holds, so paper and
// screen agree.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    platform::report::Printer::current().print(Relatorio);
}

// The elements are found by the names given in buildReport() and used without a null check, so
// renaming or removing one there requires the same change here.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    auto& header = Relatorio.band(BandKind::PageHeader);
    header.element(QStringLiteral("sEmpresaContabil"))->text = sEmpresaContabil;
    header.element(QStringLiteral("sPeriodoContabil"))->text = sPeriodoContabil;
}

// The locale is fixed to Brazil, so the separator does not follow the machine's settings: 0 gives
// "Total:0" and 1234567 gives "Total:1.234.567".
QString TF_ProcessarContabilizacaoInconsistencia::totalText(int rows) {
    // The footer's display format "Total:,0": the literal "Total:" with no blank after it, then the count
    // with thousands separated and no decimals.
    return QStringLiteral("Total:") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows);
}

// Closing first makes the statement run again, so rows recorded since the last opening appear. The
// returned count lets the caller see whether there is anything to show.
int TF_ProcessarContabilizacaoInconsistencia::reopenList() {
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    return Q_Inconsistencia.recordCount();
}

// Blocks in the dialog's own event loop until the screen is closed; the dialog's result is
// dropped.
void TF_ProcessarContabilizacaoInconsistencia::showModal() {
    exec();
}

// Deletion waits until control is back in the event loop, so a caller still inside one of the
// form's methods does not lose the object under it.
void TF_ProcessarContabilizacaoInconsistencia::scheduleDestruction() {
    deleteLater();
}

// A closed query counts as 0 rows, so recordCount() is not asked of a query without a result.
void TF_ProcessarContabilizacaoInconsistencia::updateFooter() {
    cxGrid1Footer->setText(totalText(Q_Inconsistencia.isActive() ? Q_Inconsistencia.recordCount() : 0));
}

// Runs once, from the constructor, and fixes what does not change between prints. The detail band
// gets its height here but no elements; those are added by the beforePrint hook, once the field
// indexes can be looked up.
void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    Relatorio.title = QStringLiteral("Inconsistências Contábeis");
    auto& page = Relatorio.page();
    // Every position and size below is in millimetres, unlike TF_Relatorio_Default5, whose numbers
    // are pixels. The margins are a quarter inch (6.35) and, at the bottom, three quarters
    // (19.05).
    page.unit = platform::report::Unit::Millimetre;
    page.marginTop = 6.35;
    page.marginLeft = 6.35;
    page.marginRight = 6.35;
    page.marginBottom = 19.05;

    auto& header = Relatorio.band(BandKind::PageHeader);
    header.setHeight(38.1);
    ReportElement title = ReportElement::fixedText(QStringLiteral("Titulo"), 0, 11.4,
                                                   QStringLiteral("Relação Inconsistências Contabilização"),
                                                   reportFont(14, true));
    title.alignToBandRight = true;
    title.alignment = Qt::AlignRight;
    header.add(title);
    header.add(ReportElement::horizontalLine(QStringLiteral("Linha1"), 18.3));
    const QFont italic = reportFont(9, false, true);
    header.add(ReportElement::fixedText(QStringLiteral("RotuloEmpresa"), 0, 20.6, QStringLiteral("Empresa:"),
                                        italic));
    // Left empty as a placeholder; RelatorioBeforePrint() finds it by this name and puts the text
    // in. The same goes for sPeriodoContabil below.
    header.add(ReportElement::fixedText(QStringLiteral("sEmpresaContabil"), 15.6, 20.6, QString(), italic));
    header.add(ReportElement::fixedText(QStringLiteral("RotuloPeriodo"), 0, 25.4, QStringLiteral("Período:"),
                                        italic));
    header.add(ReportElement::fixedText(QStringLiteral("sPeriodoContabil"), 15.6, 25.4, QString(), italic));
    header.add(ReportElement::horizontalLine(QStringLiteral("Linha2"), 32.8));
    header.add(ReportElement::horizontalLine(QStringLiteral("Linha3"), 37.3));
    const QFont small = reportFont(8);
    // The positions follow the detail fields set in beforePrint. Data, Documento and Descrição
    // start exactly where their fields do. Chave is right-aligned from 31.0 over 17.5, ending at
    // 48.5, so its heading stands at 40.2, above the end of the numbers. Moving a column means
    // changing both places.
    const struct {
        const char* caption;
        double left;
    } headings[] = {{"Empresa", 0.8},  {"Data", 13.2},      {"Chave", 40.2},
                    {"Espécie", 49.5}, {"Documento", 86.5}, {"Descrição", 108.0}};
    for (const auto& h : headings)
        header.add(ReportElement::fixedText(QStringLiteral("Coluna") + QString::fromUtf8(h.caption), h.left,
                                            33.6, QString::fromUtf8(h.caption), small));

    auto& detail = Relatorio.band(BandKind::Detail);
    detail.setHeight(3.7);

    auto& footer = Relatorio.band(BandKind::PageFooter);
    footer.setHeight(5.0);
    footer.setTopLine(true);
    const QFont nine = reportFont(9);
    footer.add(ReportElement::fixedText(QStringLiteral("Banner"), 0, 1.0,
                                        TF_Relatorio_Default5::productBanner(), nine));
    footer.add(ReportElement::fixedText(QStringLiteral("RotuloEmissao"), 138.4, 1.0,
                                        QStringLiteral("Emissão:"), nine));
    // Created as an empty fixed text to get its name, place and font, then turned into a system
    // field that supplies the value at printing. The format keeps the day and leaves out the time.
    ReportElement date = ReportElement::fixedText(QStringLiteral("DataEmissao"), 153.0, 1.0, QString(), nine);
    date.kind = ElementKind::SystemDateTime;
    date.format = QStringLiteral("dd/MM/yyyy");
    footer.add(date);
    footer.add(
        ReportElement::fixedText(QStringLiteral("RotuloPagina"), 178.9, 1.0, QStringLiteral("Pag.:"), nine));
    ReportElement pageNumber = ReportElement::fixedText(QStringLiteral("Pagina"), 0, 1.0, QString(), nine);
    pageNumber.kind = ElementKind::SystemPageNumber;
    pageNumber.alignToBandRight = true;
    pageNumber.width = 8;
    pageNumber.alignment = Qt::AlignRight;
    footer.add(pageNumber);

    // The hook and the data callbacks below capture this form, so the report must not be used
    // after the form is gone.
    Relatorio.beforePrint = [this] {
        RelatorioBeforePrint();
        // The detail binds to the list's columns by name, found once the list is open.
        auto& band = Relatorio.band(BandKind::Detail);
        // The hook runs again for another print; without clearing, the detail fields would be
        // added a second time over the first ones.
        band.elements().clear();
        // Looking the index up by name keeps the report independent of the column order that i.*
        // returns. A missing field gives -1, which prints as an empty cell rather than stopping
        // the report.
        const auto at = [this](const char* name) {
            const Field* f = Q_Inconsistencia.findField(QString::fromLatin1(name));
            return f ? f->index() : -1;
        };
        band.add(field(QStringLiteral("CODIGO_EMPRESA"), at("CODIGO_EMPRESA"), 0.5, 11.1, Qt::AlignRight));
        band.add(field(QStringLiteral("DATA"), at("DATA"), 13.2, 16.9, Qt::AlignLeft));
        band.add(field(QStringLiteral("CHAVE"), at("CHAVE"), 31.0, 17.5, Qt::AlignRight));
        band.add(field(QStringLiteral("ESPECIE"), at("ESPECIE"), 49.2, 36.0, Qt::AlignLeft));
        band.add(field(QStringLiteral("DOCUMENTO"), at("DOCUMENTO"), 86.5, 20.6, Qt::AlignLeft));
        // Takes the complete error text, not the shortened DESCRICAO of the grid, and therefore
        // wraps within its 85.5 mm.
        ReportElement description =
            field(QStringLiteral("DESCRICAO_ERRO"), at("DESCRICAO_ERRO"), 108.0, 85.5, Qt::AlignLeft);
        description.wordWrap = true;
        band.add(description);
    };
    Relatorio.setData([this] { return Q_Inconsistencia.isActive() ? Q_Inconsistencia.recordCount() : 0; },
                      [this](int row, int column) {
                          // Covers the -1 of a field that was not found, and has to come before
                          // valueAt() and field(), which need a real index. A null date-time skips
                          // the day-only formatting further down and goes to Field::toText().
                          if (column < 0 || column >= Q_Inconsistencia.fieldCount())
                              return QString();
                          const QVariant value = Q_Inconsistencia.valueAt(row, column);
                          const FieldKind kind = Q_Inconsistencia.field(column).kind();
                          // The printed list has room for the day only.
                          if (kind == FieldKind::DateTime && !value.isNull())
                              return platform::db::RegionalSettings::current().formatDate(
                                  value.toDateTime().date());
                          return Field::toText(value, kind);
                      });
}

} // namespace framework
