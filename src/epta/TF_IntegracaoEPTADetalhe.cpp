/*
 * Loads a text file of fuel supplies into the lines of one import, checks each line against the
 * parameters, and has database blocks process or undo the import. SITUACAO of the row selected in
 * the import list drives the screen: a load or a check sets 'I' when it succeeds and 'P' when it
 * does not, processing sets 'R' and undoing sets 'C'. The button handlers change that state, save
 * the header and then have the buttons set from it again. Lines are written to the database one at
 * a time as they are posted, so a load that stops halfway leaves the earlier ones stored.
 */
#include "TF_IntegracaoEPTADetalhe.h"

#include "EptaObjects.h"
#include "EptaStatements.h"
#include "SupplyFileReader.h"
#include "TF_IntegracaoEPTA.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/RegionalSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/Default2.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/SharedRoutines.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace epta {

using platform::db::Query;
using platform::widgets::GridBand;
using platform::widgets::GridColumn;
using platform::widgets::guarded;
using platform::widgets::SpeedButton;

// Both colours come out bold in the log, because adicionarProgresso keeps the normal weight for
// pure black only.
const QColor TF_IntegracaoEPTADetalhe::kVerde(0, 128, 0);
const QColor TF_IntegracaoEPTADetalhe::kVermelho(255, 0, 0);

namespace {

SpeedButton* actionButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                          SpeedButton::Picture picture) {
    auto* button = new SpeedButton(caption, parent);
    button->setObjectName(name);
    button->setHint(hint);
    button->setGlyph(SpeedButton::standardGlyph(picture));
    return button;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    return label;
}

// The source may be null, as it is when the constructor finds no list screen; the label then gets
// its field name but stays unbound.
platform::widgets::DbText* dataLabel(QWidget* parent, const QString& name, platform::db::DataSource* source,
                                     const QString& field) {
    auto* label = new platform::widgets::DbText(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    if (source)
        label->setDataSource(source);
    label->setDataField(field);
    return label;
}

// Field names are plain Latin-1 identifiers, while titles carry accents and are decoded as UTF-8.
// Each column is read-only, since lines are changed by the load and the check and not by typing.
GridColumn column(const char* field, const char* title,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(title);
    c.readOnly = true;
    c.alignment = alignment;
    return c;
}

} // namespace

// The list screen has to be reachable through F_IntegracaoEPTA before this runs, because the
// header labels are bound to its data source just once, here. Later code asks importList for the
// table each time instead.
TF_IntegracaoEPTADetalhe::TF_IntegracaoEPTADetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_IntegracaoEPTADetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Integração EPTA-VDA"));
    setClientSize(1020, 581);
    // The two inherited buttons are hidden because the header is saved from code: importarArquivo
    // and saveHeader call Grava themselves.
    B_Novo->hide();
    B_Grava->hide();

    B_ValidarErros =
        actionButton(this, QStringLiteral("B_ValidarErros"), QStringLiteral("&Validar Erros"),
                     QStringLiteral("Validar se os erros já foram corrigidos"), SpeedButton::Picture::Ok);
    B_Processar = actionButton(this, QStringLiteral("B_Processar"), QStringLiteral("&Processar"),
                               QStringLiteral("Processar Dados Importados"), SpeedButton::Picture::Save);
    B_Importar = actionButton(this, QStringLiteral("B_Importar"), QStringLiteral("&Importar"),
                              QStringLiteral("Importar Arquivo"), SpeedButton::Picture::New);
    addToolBarWidget(B_ValidarErros);
    addToolBarWidget(B_Processar);
    addToolBarWidget(B_Importar);

    platform::db::DataSource* header = F_IntegracaoEPTA ? F_IntegracaoEPTA->DS_MainTable : nullptr;
    Panel1 = new QWidget(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(141);
    auto* panelLayout = new QHBoxLayout(Panel1);
    auto* labels = new QGridLayout();
    txtID = dataLabel(Panel1, QStringLiteral("txtID"), header, QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"));
    txtData = dataLabel(Panel1, QStringLiteral("txtData"), header, QStringLiteral("DATA_IMPORTACAO"));
    txtArquivo = dataLabel(Panel1, QStringLiteral("txtArquivo"), header, QStringLiteral("NOME_ARQUIVO"));
    labels->addWidget(caption(Panel1, QStringLiteral("ID Importação")), 0, 0);
    labels->addWidget(txtID, 0, 1);
    labels->addWidget(caption(Panel1, QStringLiteral("Data")), 1, 0);
    labels->addWidget(txtData, 1, 1);
    labels->addWidget(caption(Panel1, QStringLiteral("Arquivo")), 2, 0);
    labels->addWidget(txtArquivo, 2, 1);
    labels->setRowStretch(3, 1);
    panelLayout->addLayout(labels, 0);
    GroupBoxProgresso = new QGroupBox(QStringLiteral("Progresso"), Panel1);
    GroupBoxProgresso->setObjectName(QStringLiteral("GroupBoxProgresso"));
    auto* progressLayout = new QVBoxLayout(GroupBoxProgresso);
    progressLayout->setContentsMargins(4, 4, 4, 4);
    progressLayout->setSpacing(2);
    richProgresso = new QPlainTextEdit(GroupBoxProgresso);
    richProgresso->setObjectName(QStringLiteral("richProgresso"));
    richProgresso->setReadOnly(true);
    richProgresso->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    barraProgresso = new QProgressBar(GroupBoxProgresso);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setTextVisible(false);
    barraProgresso->setFixedHeight(14);
    progressLayout->addWidget(richProgresso, 1);
    progressLayout->addWidget(barraProgresso);
    panelLayout->addWidget(GroupBoxProgresso, 1);

    qryImportacaoItem.setName(QStringLiteral("qryImportacaoItem"));
    qryImportacaoItem.sql().setLines(EptaStatements::itens());
    updImportacaoItem.insertSql().setLines(EptaStatements::itemInsert());
    updImportacaoItem.modifySql().setLines(EptaStatements::itemModify());
    updImportacaoItem.deleteSql().setLines(EptaStatements::itemDelete());
    qryImportacaoItem.setUpdateObject(&updImportacaoItem);
    // With cached updates a post does not reach the database by itself; the afterPost hook below
    // applies the update object's statements after each post. Removing the hook would leave
    // imported lines in memory only.
    qryImportacaoItem.setCachedUpdates(true);
    qryImportacaoItem.afterInsert = [this](Query& q) { qryImportacaoItemAfterInsert(q); };
    qryImportacaoItem.afterPost = [this](Query& q) { qryImportacaoItemAfterPost(q); };
    dsImportacaoItem = new platform::db::DataSource(this);
    dsImportacaoItem->setObjectName(QStringLiteral("dsImportacaoItem"));
    dsImportacaoItem->setDataSet(&qryImportacaoItem);
    qryValidaRegistrosErro.setName(QStringLiteral("qryValidaRegistrosErro"));
    qryValidaRegistrosErro.sql().setLines(EptaStatements::validaRegistrosErro());

    grdDetalhe = new platform::widgets::DbBandedGrid(clientArea());
    grdDetalhe->setObjectName(QStringLiteral("grdDetalhe"));
    grdDetalhe->setReadOnly(true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // This column is built apart from the others because it needs several text lines:
    // validarRegistro joins its messages with carriage returns.
    GridColumn mensagem = column("MENSAGEM_ERRO", "Mensagem");
    mensagem.multiLine = true;
    grdDetalhe->setColumns({
        column("CODIGO_EMPRESA", "Empresa", right),
        column("CODIGO_FILIAL", "Filial", right),
        column("NUMERO_POSTO", "Número Posto", right),
        column("NUMERO_TANQUE", "Tanque", right),
        column("NUMERO_BOMBA", "Bomba", right),
        column("NUMERO_BICO", "Bico", right),
        column("IDENTIFICADOR_PRODUTO", "Identificador"),
        column("DESCRICAO_MATERIAL_DE", "Produto"),
        column("DATA_ABASTECIMENTO", "Data e Hora"),
        column("NOME_FRENTISTA", "Frentista"),
        column("QUANTIDADE", "Quantidade", right),
        column("VALOR_UNITARIO", "Valor Unitário", right),
        column("VALOR_TOTAL_ABASTECIMENTO", "Valor Total", right),
        column("NUMERO_CUPOM", "Cupom", right),
        column("ENCERRANTE_BOMBA", "Encerrante Bomba", right),
        column("IDENTIFICACAO_VEICULO", "Placa"),
        column("CPF_CNPJ_MOTORISTA", "Motorista"),
        column("NOME_MOTORISTA", "Nome Motorista"),
        column("HODOMETRO", "Hodômetro", right),
        column("HORIMETRO", "Horímetro", right),
        column("ANO_REQUISICAO", "Ano", right),
        column("NUMERO_REQUISICAO", "Número", right),
        mensagem,
    });
    // Bands take the columns in order by count: 3 + 12 + 5 + 2 + 1 = 23, the number of columns set
    // above. Adding or moving a column means adjusting the count of its band, or the later
    // headings shift onto the wrong columns.
    grdDetalhe->setBands({GridBand{QString(), 3}, GridBand{QStringLiteral("Informações Abastecimento"), 12},
                          GridBand{QStringLiteral("Informações do Veículo"), 5},
                          GridBand{QStringLiteral("Requisição"), 2}, GridBand{QStringLiteral("Erro"), 1}});
    grdDetalhe->setDataSource(dsImportacaoItem);
    platform::widgets::applyDefault2(grdDetalhe);
    // A line with a message is written in red; the selected line in white on dark blue whatever it holds.
    const int messageColumn = grdDetalhe->columnOfField(QStringLiteral("MENSAGEM_ERRO"));
    // The styler can be called while the query is closed, so the field index is looked up on each
    // call and is -1 when there are no fields. It reads the row being painted rather than the
    // current record. The grid column index only confirms that the column exists; the dataset
    // index is the one used for reading.
    grdDetalhe->setCellStyler([this, messageColumn](int row, int, bool selected, QColor& text,
                                                    QColor& background) {
        if (selected) {
            text = Qt::white;
            background = QColor(10, 36, 106);
            return;
        }
        const int field = qryImportacaoItem.fieldCount() > 0
                              ? qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO")).index()
                              : -1;
        const bool hasMessage =
            messageColumn >= 0 && field >= 0 && !qryImportacaoItem.valueAt(row, field).toString().isEmpty();
        text = hasMessage ? QColor(Qt::red) : QColor(Qt::black);
    });

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(grdDetalhe, 1);

    // One action at a time: the log lets the window take clicks while an action runs, so a second
    // press of any of the three (or its short-cut) is ignored until the first one ends.
    const auto wire = [this](QAbstractButton* button, void (TF_IntegracaoEPTADetalhe::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
            if (m_busy)
                return;
            // FormClose tests the same flag, so the window also stays open until the action ends.
            // Clearing it below depends on guarded returning even when the handler throws.
            m_busy = true;
            guarded(button, [&] { (this->*handler)(button); });
            m_busy = false;
        });
    };
    wire(B_Importar, &TF_IntegracaoEPTADetalhe::B_ImportarClick);
    wire(B_ValidarErros, &TF_IntegracaoEPTADetalhe::B_ValidarErrosClick);
    wire(B_Processar, &TF_IntegracaoEPTADetalhe::B_ProcessarClick);
}

// The data source must go before the query it points to. The query is a member and dies right
// after this body, while child objects of the widget are deleted later still, by the base class.
// The grid is unbound first so that it does not keep a pointer to the deleted source.
TF_IntegracaoEPTADetalhe::~TF_IntegracaoEPTADetalhe() {
    grdDetalhe->setDataSource(nullptr);
    delete dsImportacaoItem;
    dsImportacaoItem = nullptr;
}

// The list screen's table has priority over the inherited pointer, so state changes made here land
// on the row selected there. The result can be null when there is no list screen, which importId
// and atualizarBotoes allow for but setState and the load do not.
Query* TF_IntegracaoEPTADetalhe::importList() const {
    if (F_IntegracaoEPTA)
        return &F_IntegracaoEPTA->MainTable;
    return MainTable;
}

// Gives 0.0 when there is no list or it is closed, so callers can bind the result without testing
// first. A double holds whole numbers exactly up to 2^53, which is why a numeric key can travel
// this way.
double TF_IntegracaoEPTADetalhe::importId() const {
    Query* list = importList();
    return list && list->isActive() ? list->fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat()
                                    : 0.0;
}

// Reads the lines back from the database for the import now selected. The id is bound between
// close and open, so the list must already stand on the right row when this is called.
void TF_IntegracaoEPTADetalhe::reopenItems() {
    qryImportacaoItem.close();
    qryImportacaoItem.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    qryImportacaoItem.open();
}

// The same screen object serves one import after another, so the log and the bar left by the
// previous one are cleared here. The buttons come last, from the state of the row now selected.
void TF_IntegracaoEPTADetalhe::FormShow(QObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    reopenItems();
    limparProgresso();
    barraProgresso->setValue(0);
    if (F_IntegracaoEPTA) {
        F_IntegracaoEPTA->qryParametroPlaca.close();
        F_IntegracaoEPTA->qryParametroPlaca.open();
    }
    atualizarBotoes();
}

// adicionarProgresso handles window messages during an action, so a close request can arrive in
// the middle of a load. It is refused without calling the base class, and the loop keeps its
// dataset and widgets.
void TF_IntegracaoEPTADetalhe::FormClose(QObject* Sender, CloseAction& Action) {
    if (m_busy) {
        Action = CloseAction::None;
        return;
    }
    TF_DetailGrid5::FormClose(Sender, Action);
}

// Runs inside append(), before importarArquivo copies the file's texts into the row, so a new line
// has its own key and its import's id from the start. Each appended line takes one sequence
// number, whether or not it is later posted.
void TF_IntegracaoEPTADetalhe::qryImportacaoItemAfterInsert(Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"))
        .setAsFloat(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM")));
    DataSet.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
}

void TF_IntegracaoEPTADetalhe::qryImportacaoItemAfterPost(Query& DataSet) {
    // No transaction: every line is committed by the connection on its own.
    DataSet.applyUpdates();
    DataSet.commitUpdates();
}

// Deletes the stored lines of the import and returns whether that worked. In a state other than
// 'P', including the empty state of a closed list, it warns and throws SilentAbort instead of
// returning false. In importarArquivo that exception passes outside the load's try block, so
// neither the state nor the file name is changed.
bool TF_IntegracaoEPTADetalhe::apagarRegistrosImportados() {
    Query* list = importList();
    const QString state =
        list && list->isActive() ? list->fieldByName(QStringLiteral("SITUACAO")).asString() : QString();
    if (state != QLatin1String("P")) {
        platform::widgets::MessageBoxes::warning(QStringLiteral(
            "Atenção! Não é pemitido alteração dos dados, pois os mesmos não estão pendentes!"));
        throw platform::widgets::SilentAbort();
    }
    bool deleted = true;
    try {
        Query block;
        block.sql().setLines(EptaStatements::apagaItens());
        block.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
        block.execSql();
    } catch (const std::exception&) {
        // The caller only needs to know the lines are still there; the screen reports nothing more.
        deleted = false;
    }
    // Reopened on failure too, so the grid shows what the database really holds.
    reopenItems();
    return deleted;
}

// Import is open in 'I' and 'P', processing in 'I' and undoing in 'R'. In 'P' the second button
// reads "&Processar" but is disabled; in 'C' both buttons are disabled. The caption is more than
// display: processarRegistros reads it to choose between processing and undoing, so it must be set
// together with the state.
void TF_IntegracaoEPTADetalhe::atualizarBotoes() {
    Query* list = importList();
    const QString state =
        list && list->isActive() ? list->fieldByName(QStringLiteral("SITUACAO")).asString() : QString();
    const bool importedOrProcessed = state == QLatin1String("I") || state == QLatin1String("R");
    B_Processar->setEnabled(importedOrProcessed);
    B_Importar->setEnabled(state == QLatin1String("I") || state == QLatin1String("P"));
    B_Processar->setText(state == QLatin1String("I") || state == QLatin1String("P")
                             ? QStringLiteral("&Processar")
                             : QStringLiteral("&Desfazer"));
    qryValidaRegistrosErro.close();
    qryValidaRegistrosErro.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    qryValidaRegistrosErro.open();
    // This button follows the stored lines and not SITUACAO: it is enabled only when the query
    // returns a row whose POSSUI_ERROS is 1. The isEmpty test comes first so that no field is read
    // from an empty result.
    B_ValidarErros->setEnabled(
        !qryValidaRegistrosErro.isEmpty() &&
        qryValidaRegistrosErro.fieldByName(QStringLiteral("POSSUI_ERROS")).asInteger() == 1);
}

void TF_IntegracaoEPTADetalhe::limparProgresso() {
    richProgresso->clear();
    // Reset together with the text, so that the next entry fills the document's first empty block
    // instead of leaving a blank one above it.
    m_logHasLines = false;
}

// Writes through a cursor of its own at the end of the document, so text the user has selected is
// not overwritten. An empty text still counts as an entry and serves as a blank line between
// messages.
void TF_IntegracaoEPTADetalhe::adicionarProgresso(const QString& texto, const QColor& cor) {
    // One block per line: appending never lays the whole log out again, so long files stay fast.
    QTextCharFormat format;
    format.setForeground(cor);
    format.setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    QTextCursor cursor(richProgresso->document());
    cursor.movePosition(QTextCursor::End);
    if (m_logHasLines)
        cursor.insertBlock();
    cursor.insertText(texto, format);
    m_logHasLines = true;
    richProgresso->verticalScrollBar()->setValue(richProgresso->verticalScrollBar()->maximum());
    if (richProgresso->focusPolicy() != Qt::NoFocus && richProgresso->isVisible())
        richProgresso->setFocus();
    // Pending window messages go through so the screen repaints and answers during long loads; more
    // than a few dozen times a second would only spend the load's time on painting.
    if (!m_repaintClock.isValid() || m_repaintClock.elapsed() >= kRepaintIntervalMs) {
        // Clicks handled here run inside the action that is logging, which is why the buttons test
        // m_busy. The clock restarts after the events, so the time they take is not counted in the
        // interval. An invalid clock, as on the first entry, lets the messages through at once.
        QCoreApplication::processEvents();
        m_repaintClock.restart();
    }
}

// Changes the field in memory only; the caller must follow with saveHeader to store it. The row is
// put in edit first because a field cannot be assigned while it is only being browsed.
void TF_IntegracaoEPTADetalhe::setState(const QString& situacao) {
    Query* list = importList();
    if (!list->isEditing())
        list->edit();
    list->fieldByName(QStringLiteral("SITUACAO")).setAsString(situacao);
}

// Call it after all header fields are set. Grava has to come before Altera, the same order in
// which importarArquivo starts, so that the row can be changed again afterwards.
void TF_IntegracaoEPTADetalhe::saveHeader() {
    Grava();
    Altera();
}

// The local object sets the buttons on each way out of the load: normal end, early return,
// SilentAbort or a rethrown read error. Its destructor has to swallow exceptions, because one
// leaving a destructor would end the program.
void TF_IntegracaoEPTADetalhe::B_ImportarClick(QObject*) {
    struct Finally {
        TF_IntegracaoEPTADetalhe* self;
        ~Finally() {
            try {
                self->atualizarBotoes();
            } catch (...) {
                // The load's own outcome is what the user must see; the buttons are set again next time.
            }
        }
    } finally{this};
    importarArquivo();
}

// Reads the chosen file, adds one item per line, checks each, and then saves the header with the
// result. A bad line does not stop the loop: with three lines and one rejected, all three are
// stored and the import becomes 'P'. An exception while adding does stop it. The list must exist
// and be open, since its row is used without a test.
void TF_IntegracaoEPTADetalhe::importarArquivo() {
    Query* list = importList();
    if (list->isEditing())
        Grava();
    Altera();
    limparProgresso();

    Query* settings = F_IntegracaoEPTA ? &F_IntegracaoEPTA->qryParametros : nullptr;
    const QString folder = settings && settings->isActive() && !settings->isEmpty()
                               ? settings->fieldByName(QStringLiteral("CAMINHO_ARQUIVO_EPTA")).asString()
                               : QString();
    if (folder.isEmpty()) {
        platform::widgets::MessageBoxes::warning(
            QStringLiteral("É Necessário informar o caminho do arquivo na aba de Parâmetros!"));
        return;
    }
    const QString path = platform::widgets::FileDialog::current().getOpenFileName(
        this, QStringLiteral("Arquivo de Abastecimento"), folder, QStringLiteral(".txt"));
    // No file chosen: the load ends here with the state and the stored lines untouched.
    if (path.isEmpty())
        return;

    // Two flags with separate jobs: failed decides between 'I' and 'P', while readingBegan decides
    // whether the file's name and text are stored. A file with one rejected line sets both, so it
    // ends as 'P' and its text is still kept.
    bool failed = false;
    bool readingBegan = false;
    QString errorMessage;
    std::exception_ptr readError;
    SupplyFileReader::Content content;
    const QString name = SupplyFileReader::fileName(path);
    const QString extension = SupplyFileReader::fileExtension(path);
    try {
        content = SupplyFileReader::read(path, platform::db::RegionalSettings::current().codePage);
    } catch (...) {
        failed = true;
        // The error is held until the end so that the header can be saved as 'P' before it is
        // shown.
        readError = std::current_exception();
    }
    barraProgresso->setValue(0);
    barraProgresso->setMaximum(int(content.lines.size()));

    bool declined = false;
    // Only the name is compared, not the folder or the content. After a read error the question is
    // skipped, since there is nothing to replace the old lines with.
    if (!readError && name == list->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString()) {
        const int answer = platform::widgets::MessageBoxes::confirm(
            QStringLiteral("Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?"));
        if (answer != platform::widgets::mrYes) {
            failed = true; // declined: closes as a failed load, without an error
            declined = true;
        } else if (!apagarRegistrosImportados()) { // refused outside 'P': its warning ends the load here
            failed = true; // the old lines could not be deleted: the new ones are added, the load fails
        }
    }

    if (!readError && !declined) {
        readingBegan = true;
        const QColor green = kVerde;
        try {
            qryImportacaoItem.disableControls();
            // Turns the controls on again when the try block is left, also by an exception;
            // otherwise the grid would stay frozen after a failed line.
            struct Enable {
                Query& q;
                ~Enable() { q.enableControls(); }
            } enable{qryImportacaoItem};
            for (const QString& line : std::as_const(content.lines)) {
                adicionarProgresso(QString(), green);
                adicionarProgresso(QStringLiteral("----------- Importando Identificação - ") +
                                       SupplyFileReader::customIdentifier(line) +
                                       QStringLiteral("---------------"),
                                   green);
                qryImportacaoItem.append();
                for (const auto& [column, text] : SupplyFileReader::fields(line))
                    qryImportacaoItem.fieldByName(column).setAsString(text);
                // The check posts the row itself, so a rejected line is already stored with its
                // message when that message is copied to the log.
                if (!validarRegistro()) {
                    failed = true;
                    adicionarProgresso(QString(), kVermelho);
                    adicionarProgresso(
                        qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO")).asString(), kVermelho);
                }
                barraProgresso->setValue(barraProgresso->value() + 1);
                // validarRegistro leaves the row posted, so it goes into edit again before the
                // post below.
                if (!qryImportacaoItem.isEditing())
                    qryImportacaoItem.edit();
                qryImportacaoItem.post();
            }
        } catch (const std::exception& e) {
            failed = true;
            errorMessage = QString::fromUtf8(e.what());
        }
    }

    if (!failed) {
        setState(QStringLiteral("I"));
        adicionarProgresso(QString(42, QLatin1Char('-')), kVerde);
        adicionarProgresso(
            QStringLiteral("Arquivo Importado Com Sucesso! Utilize o Botão processar para gerar os "
                           "dados no sistema!"),
            kVerde);
    } else {
        setState(QStringLiteral("P"));
        adicionarProgresso(QString(), kVermelho);
        // Holds text only when an exception stopped the loop. For rejected lines it is empty, as
        // their messages were logged one by one, and for a read error the text is shown by the
        // rethrow at the end.
        adicionarProgresso(errorMessage, kVermelho);
    }
    // Set before saveHeader so that they are saved together with the state. A declined or
    // unreadable file leaves the previous name and extension in place.
    if (readingBegan) {
        list->fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(name);
        list->fieldByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(extension);
    }
    saveHeader();
    if (readingBegan) {
        // The file's text is stored by a statement of its own, after the header has been saved,
        // and is bound as a memo and not as an ordinary string.
        Query store;
        store.sql().setLines(EptaStatements::atualizaArquivoImportado());
        store.paramByName(QStringLiteral("ARQUIVO")).setAsMemo(content.storedText);
        store.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
        store.execSql();
    }
    reopenItems();
    if (readError)
        std::rethrow_exception(readError);
}

// Checks the current item row, writes the joined messages into MENSAGEM_ERRO and posts it; the
// result is true when no check failed. The checks do not stop at the first failure, so one pass
// can report a wrong company, a missing product and an unknown attendant together. Both the load
// and B_ValidarErrosClick use it, so a rule added here applies to both.
bool TF_IntegracaoEPTADetalhe::validarRegistro() {
    Query& item = qryImportacaoItem;
    Query* list = importList();
    QString message;
    bool passed = true;
    // Each entry is preceded by a carriage return, so A and B give "\rA\rB"; the text goes through
    // trimmed before it is stored, because of the leading one.
    const auto add = [&](const QString& entry) {
        passed = false;
        message += QLatin1Char('\r') + entry;
    };

    // Has to stay the first check: it assigns the message instead of appending, which would wipe
    // out earlier entries.
    if (item.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() !=
        list->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()) {
        passed = false;
        message = QStringLiteral("- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!");
    }

    // The changed plate is used for the lookup and the messages only; the item keeps the text read
    // from the file.
    const QString plate = shared::Substitui(
        item.fieldByName(QStringLiteral("IDENTIFICACAO_VEICULO")).asString(), QStringLiteral(" "), QString());
    const QString product = item.fieldByName(QStringLiteral("IDENTIFICADOR_PRODUTO")).asString();
    {
        Query view;
        view.sql().setLines(EptaStatements::placaProduto());
        view.paramByName(QStringLiteral("PLACA")).setAsString(plate);
        view.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsString(product);
        view.open();
        const auto zeroOrNull = [&view](const char* field) {
            const platform::db::Field& f = view.fieldByName(QString::fromLatin1(field));
            return f.isNull() || f.asFloat() == 0.0;
        };
        // At most one of these three problems is reported per pass. With POSSUI_CENTRO_CUSTO at 1
        // and both codes empty, only the cost object is named; the vehicle message appears at the
        // next check, once the cost object is filled in.
        if (view.isEmpty()) {
            add(QStringLiteral("- A Placa <") + plate + QStringLiteral("> e Material <") + product +
                QStringLiteral(">  não estão Parametrizados na Aba Parâmetros da Tela Principal."));
        } else if (view.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).asFloat() == 1.0 &&
                   zeroOrNull("CODIGO_OBJETO_CUSTO")) {
            add(QStringLiteral("- A Placa <") + plate +
                QStringLiteral(
                    "> não está Parametrizada o Objeto de Custo na Aba Parâmetros da Tela Principal."));
        } else if (zeroOrNull("CODIGO_EQUIPAMENTO")) {
            add(QStringLiteral("- A Placa <") + plate +
                QStringLiteral(
                    "> não está Parametrizada a coluna Veículo na Aba Parâmetros da Tela Principal - na "
                    "Banda '\"'De Veículo'\"'"));
        }
    }

    Query* mapping = F_IntegracaoEPTA ? &F_IntegracaoEPTA->qryDeParaProdutos : nullptr;
    // locate moves the list screen's own mapping query to the product, and the branch below reads
    // CODIGO_MATERIAL_PARA from that position. The closed-query test must come before it.
    if (!mapping || !mapping->isActive() || !mapping->locate(QStringLiteral("CODIGO_MATERIAL_DE"), product)) {
        add(QStringLiteral("- O Material < ") + product +
            QStringLiteral(
                " > não possui um Material De correspondente configurado da Aba Parâmetros da Tela "
                "Principal."));
    } else if (mapping->fieldByName(QStringLiteral("CODIGO_MATERIAL_PARA")).isNull()) {
        add(QStringLiteral("- O Material < ") + product +
            QStringLiteral(
                " > não possui um Material Para correspondente configurado da Aba Parâmetros da Tela "
                "Principal."));
    }

    Query* settings = F_IntegracaoEPTA ? &F_IntegracaoEPTA->qryParametros : nullptr;
    // The tests are in a fixed order: each one makes the next possible, and the field is read only
    // from an open query that has a row.
    if (!settings || !settings->isActive() || settings->isEmpty() ||
        settings->fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ")).isNull())
        add(QStringLiteral("- Tipo Movimentação não informado na Aba Parâmetros da Tela Principal."));

    const platform::db::Field& attendant = item.fieldByName(QStringLiteral("CODIGO_FRENTISTA"));
    // Looks the attendant's code up among the active employees; a null result means that no such
    // employee was found.
    if (shared::GetCampo(QStringLiteral("VELDA_RH.V_FUNCIONARIO_ATIVO"), QStringLiteral("CODIGO_FUNCIONARIO"),
                         QStringLiteral("CODIGO_FUNCIONARIO"), QString(), attendant.asFloat())
            .isNull())
        add(QStringLiteral("- Atenção! Frentista informado no arquivo (") + attendant.asString() +
            QStringLiteral(") não cadastrado como Funcionário."));

    // A row reached by the loop of B_ValidarErrosClick is only being browsed and needs edit first.
    // The message is written even when empty, which clears the one left by an earlier check, and
    // the post sends it to the database through the afterPost hook.
    if (!item.isEditing())
        item.edit();
    item.fieldByName(QStringLiteral("MENSAGEM_ERRO")).setAsString(SupplyFileReader::trimmed(message));
    item.post();
    return passed;
}

// Checks the stored lines again after the parameters have been corrected, without reading the
// file. An exception is kept while the state 'P' is saved and the buttons are set, then thrown
// again for the caller to show.
void TF_IntegracaoEPTADetalhe::B_ValidarErrosClick(QObject*) {
    bool failed = false;
    bool completed = false;
    barraProgresso->setValue(0);
    limparProgresso();
    adicionarProgresso(QString(), kVerde);
    adicionarProgresso(QStringLiteral("Iniciando Validação dos Dados Informados."), kVerde);
    std::exception_ptr error;
    try {
        // Starts from the lines as the database holds them, and recordCount below then gives the
        // bar its range.
        reopenItems();
        barraProgresso->setMaximum(qryImportacaoItem.recordCount());
        for (qryImportacaoItem.first(); !qryImportacaoItem.eof(); qryImportacaoItem.next()) {
            // The loop goes on after a failure so that each line gets an up-to-date message. The
            // check posts the current row, so next() depends on the post leaving the cursor on it.
            if (!validarRegistro())
                failed = true;
            barraProgresso->setValue(barraProgresso->value() + 1);
        }
        completed = true;
    } catch (...) {
        error = std::current_exception();
    }
    Query* list = importList();
    if (!list->isEditing())
        list->edit();
    if (completed && !failed) {
        adicionarProgresso(QString(), kVerde);
        adicionarProgresso(QStringLiteral("Dados Validados com Sucesso!"), kVerde);
        setState(QStringLiteral("I"));
    } else {
        adicionarProgresso(QString(), kVermelho);
        adicionarProgresso(QStringLiteral("Possuem Registros que não foram validados!"), kVermelho);
        setState(QStringLiteral("P"));
    }
    // Saved before the buttons are set, because atualizarBotoes reads SITUACAO from the same row.
    saveHeader();
    atualizarBotoes();
    if (error)
        std::rethrow_exception(error);
}

// The lines are read again and the buttons set on each way out, even when the user answers no. The
// destructor swallows exceptions for the same reason as in B_ImportarClick.
void TF_IntegracaoEPTADetalhe::B_ProcessarClick(QObject*) {
    struct Finally {
        TF_IntegracaoEPTADetalhe* self;
        ~Finally() {
            try {
                self->reopenItems();
                self->atualizarBotoes();
            } catch (...) {
                // What processing itself met is already in the log; the buttons are set again next time.
            }
        }
    } finally{this};
    processarRegistros();
}

void TF_IntegracaoEPTADetalhe::processarRegistros() {
    // The direction comes from the button's caption, ampersand included. An import in 'R' shows
    // "&Desfazer", so this is false and the undo block runs. Changing the caption in
    // atualizarBotoes without changing this text would turn processing into undoing.
    const bool processing = B_Processar->text() == QLatin1String("&Processar");
    const QString question = processing ? QStringLiteral("Deseja Processar os Registros Importados?")
                                        : QStringLiteral("Deseja Cancelar os Registros Processados?");
    if (platform::widgets::MessageBoxes::confirm(question) != platform::widgets::mrYes)
        return;
    limparProgresso();
    adicionarProgresso(processing ? QStringLiteral("Iniciando Processo dos Registros Importados")
                                  : QStringLiteral("Iniciando Cancelamento dos registros processados"),
                       kVerde);
    try {
        {
            Query block;
            block.sql().setLines(processing ? EptaStatements::processarImportacao()
                                            : EptaStatements::desfazerImportacao());
            block.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
            block.execSql();
        }
        adicionarProgresso(processing ? QStringLiteral("Registros Processados com Sucesso!")
                                      : QStringLiteral("Registros Cancelado com Sucesso!"),
                           kVerde);
        // Reached only when the block ran without an exception; 'R' opens the way to undoing,
        // while 'C' leaves both the import and the process button disabled.
        setState(processing ? QStringLiteral("R") : QStringLiteral("C"));
        saveHeader();
        if (processing)
            B_Processar->setText(QStringLiteral("&Desfazer"));
    } catch (const std::exception& e) {
        // The failure is reported in the log only; the import keeps its state.
        adicionarProgresso((processing ? QStringLiteral("Falha no Processamento, Erro: ")
                                       : QStringLiteral("Falha no Cancelamento, Erro: ")) +
                               QString::fromUtf8(e.what()),
                           kVermelho);
    }
}

} // namespace epta
