/*
 * Runs the detail screen of one import: loading a supply file into it, validating its lines, and
 * processing them or undoing that. An ImportSession does the work, given the import's header, the
 * item query and a dialogue built on the progress log. The screen turns clicks into session calls,
 * then sets its buttons and row colours from the session's state and warnings. The header row
 * belongs to the list screen and is reached through ImportContext, so those queries must outlive
 * this form. The m_busy flag keeps the three actions apart and holds the form open while one runs.
 */
#include "TF_IntegracaoEPTADetalhe.h"

#include "DetailScreenDialogue.h"
#include "EptaWidgets.h"
#include "ImportListHeader.h"
#include "ProgressLog.h"
#include "epta/core/Afterwards.h"
#include "epta/core/BrazilianNumber.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/ImportOperations.h"
#include "epta/core/ImportSession.h"
#include "epta/core/StoredCopy.h"
#include "epta/core/SupplyFileDecoder.h"
#include "epta/core/SupplyFileReader.h"
#include "epta/core/SupplyFileShape.h"
#include "epta/core/SupplyFileStream.h"
#include "epta/core/SupplyImporter.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/RegionalSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CellToolTip.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/Default2.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/ErrorWording.h"
#include "shared/GeneralError.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <optional>

namespace epta {

using platform::db::Query;
using platform::widgets::guarded;
using platform::widgets::MessageBoxes;
using platform::widgets::SpeedButton;

const QColor TF_IntegracaoEPTADetalhe::kVerde(0, 128, 0);
const QColor TF_IntegracaoEPTADetalhe::kVermelho(255, 0, 0);
// The grid's colour for a line that has warnings but no message.
const QColor TF_IntegracaoEPTADetalhe::kLaranja(200, 100, 0);

TF_IntegracaoEPTADetalhe::TF_IntegracaoEPTADetalhe(const ImportContext& context, QWidget* parent)
    : TF_DetailGrid5(parent), m_context(context) {
    setObjectName(QStringLiteral("F_IntegracaoEPTADetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Integração EPTA-VDA"));
    setClientSize(1020, 581);
    B_Novo->hide();
    B_Grava->hide();

    B_ValidarErros = addToolBarButton(QStringLiteral("B_ValidarErros"), QStringLiteral("&Validar Erros"),
                                      int(SpeedButton::Picture::Ok));
    B_ValidarErros->setHint(QStringLiteral("Validar se os erros já foram corrigidos"));
    B_Processar = addToolBarButton(QStringLiteral("B_Processar"), QStringLiteral("&Processar"),
                                   int(SpeedButton::Picture::Save));
    B_Processar->setHint(QStringLiteral("Processar Dados Importados"));
    B_Importar = addToolBarButton(QStringLiteral("B_Importar"), QStringLiteral("&Importar"),
                                  int(SpeedButton::Picture::New));
    B_Importar->setHint(QStringLiteral("Importar Arquivo"));

    // The labels are bound to the list screen's own source, so they follow its current row without
    // being filled here.
    platform::db::DataSource* header = m_context.importSource;
    Panel1 = new QWidget(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(141);
    auto* panelLayout = new QHBoxLayout(Panel1);
    auto* labels = new QGridLayout();
    txtID = dataLabel(Panel1, QStringLiteral("txtID"), header, QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"));
    txtData = dataLabel(Panel1, QStringLiteral("txtData"), header, QStringLiteral("DATA_IMPORTACAO"));
    txtArquivo = dataLabel(Panel1, QStringLiteral("txtArquivo"), header, QStringLiteral("NOME_ARQUIVO"));
    labels->addWidget(new QLabel(QStringLiteral("ID Importação"), Panel1), 0, 0);
    labels->addWidget(txtID, 0, 1);
    labels->addWidget(new QLabel(QStringLiteral("Data"), Panel1), 1, 0);
    labels->addWidget(txtData, 1, 1);
    labels->addWidget(new QLabel(QStringLiteral("Arquivo"), Panel1), 2, 0);
    labels->addWidget(txtArquivo, 2, 1);
    labels->setRowStretch(3, 1);
    panelLayout->addLayout(labels, 0);
    GroupBoxProgresso = new QGroupBox(QStringLiteral("Progresso"), Panel1);
    GroupBoxProgresso->setObjectName(QStringLiteral("GroupBoxProgresso"));
    auto* progressLayout = new QVBoxLayout(GroupBoxProgresso);
    progressLayout->setContentsMargins(4, 4, 4, 4);
    progressLayout->setSpacing(2);
    richProgresso = new ProgressLog(GroupBoxProgresso);
    richProgresso->setObjectName(QStringLiteral("richProgresso"));
    barraProgresso = new QProgressBar(GroupBoxProgresso);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setTextVisible(false);
    barraProgresso->setFixedHeight(14);
    // The log is given the bar because the dialogue below receives only the log, and reaches the
    // bar through it.
    richProgresso->setProgressBar(barraProgresso);
    progressLayout->addWidget(richProgresso, 1);
    progressLayout->addWidget(barraProgresso);
    panelLayout->addWidget(GroupBoxProgresso, 1);

    // The id is passed as a function, not a value: this form is built once and shown for one
    // import after another, so the id has to be asked for when it is needed.
    SupplyImporter::setUpItems(qryImportacaoItem, updImportacaoItem, [this] { return importId(); });
    // The list too is looked up through a function, for the same reason. Saving and editing the
    // header go through this form's own Grava and Altera.
    m_header = std::make_unique<ImportListHeader>([this] { return importList(); }, [this] { Grava(); },
                                                  [this] { Altera(); });
    m_dialogue = std::make_unique<DetailScreenDialogue>(*richProgresso);
    // Built after the header and the dialogue because it is given both by reference.
    m_session =
        std::make_unique<ImportSession>(*m_header, qryImportacaoItem,
                                        ImportSession::Settings{.parametros = m_context.parametros,
                                                                .deParaProdutos = m_context.deParaProdutos},
                                        *m_dialogue);
    dsImportacaoItem = new platform::db::DataSource(this);
    dsImportacaoItem->setObjectName(QStringLiteral("dsImportacaoItem"));
    dsImportacaoItem->setDataSet(&qryImportacaoItem);
    qryValidaRegistrosErro.setName(QStringLiteral("qryValidaRegistrosErro"));
    qryValidaRegistrosErro.sql().setLines(EptaStatements::validaRegistrosErro());

    grdDetalhe = new platform::widgets::DbBandedGrid(clientArea());
    grdDetalhe->setObjectName(QStringLiteral("grdDetalhe"));
    grdDetalhe->setReadOnly(true);
    // Each column keeps the width its caption and its field need; the lines scroll sideways.
    grdDetalhe->setColumnAutoWidth(false);
    grdDetalhe->setColumns(importItemColumns());
    grdDetalhe->setBands(importItemBands());
    grdDetalhe->setDataSource(dsImportacaoItem);
    platform::widgets::applyDefault2(grdDetalhe);
    // A line with a message is written in red; the selected line in white on dark blue whatever it holds.
    const int messageColumn = grdDetalhe->columnOfField(QStringLiteral("MENSAGEM_ERRO"));
    // messageColumn is found once, as the columns stay as set above. The field's index is sought
    // on each call, because the query may have no fields when the grid paints.
    grdDetalhe->setCellStyler([this, messageColumn](int row, int, bool selected, QColor& text,
                                                    QColor& background) {
        if (selected) {
            text = Qt::white;
            background = QColor(10, 36, 106);
            return;
        }
        // With no fields the index is -1, which makes hasMessage false below instead of reading a
        // value that is not there.
        const int field = qryImportacaoItem.fieldCount() > 0
                              ? qryImportacaoItem.fieldByName(QStringLiteral("MENSAGEM_ERRO")).index()
                              : -1;
        // The value is read by row number because the row being painted is usually not the current
        // record. An empty message with a warning gives kLaranja; with neither, the line is black.
        const bool hasMessage =
            messageColumn >= 0 && field >= 0 && !qryImportacaoItem.valueAt(row, field).toString().isEmpty();
        // Warnings never outweigh a message: a line with both stays red.
        text = hasMessage                                    ? QColor(Qt::red)
               : m_session->warnings().contains(itemAt(row)) ? kLaranja
                                                             : QColor(Qt::black);
    });
    // An item view receives its tool tip events on the viewport, so the filter is installed there
    // and eventFilter compares against it.
    grdDetalhe->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(grdDetalhe, 1);

    // One action at a time: the log lets the window take clicks while an action runs, so a second
    // press of any of the three (or its short-cut) is ignored until the first one ends.
    const auto wire = [this](QAbstractButton* button, void (TF_IntegracaoEPTADetalhe::*handler)(QObject*)) {
        // The flag is cleared after guarded, not in the handlers, so an action that ends in an
        // error caught there frees the buttons as well. FormClose reads the same flag.
        connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
            if (m_busy)
                return;
            m_busy = true;
            guarded(button, [&] { (this->*handler)(button); });
            m_busy = false;
        });
    };
    wire(B_Importar, &TF_IntegracaoEPTADetalhe::B_ImportarClick);
    wire(B_ValidarErros, &TF_IntegracaoEPTADetalhe::B_ValidarErrosClick);
    wire(B_Processar, &TF_IntegracaoEPTADetalhe::B_ProcessarClick);
}

// The source is deleted by hand while qryImportacaoItem still exists. Left to its parent it would
// go with the child objects, after the data members, and for a while point to a destroyed query.
TF_IntegracaoEPTADetalhe::~TF_IntegracaoEPTADetalhe() {
    grdDetalhe->setDataSource(nullptr);
    delete dsImportacaoItem;
    dsImportacaoItem = nullptr;
}

// The context's list comes first and MainTable is the fallback. The result can still be null,
// which importId allows for.
Query* TF_IntegracaoEPTADetalhe::importList() const {
    return m_context.importList ? m_context.importList : MainTable;
}

// Gives 0.0 when there is no list or it is not open, so callers such as atualizarBotoes can bind
// the result without checking first.
double TF_IntegracaoEPTADetalhe::importId() const {
    Query* list = importList();
    return list && list->isActive() ? list->fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat()
                                    : 0.0;
}

ImportState TF_IntegracaoEPTADetalhe::state() const {
    return m_session->state();
}

void TF_IntegracaoEPTADetalhe::reopenItems() {
    m_session->reopenItems();
}

// The same form serves one import after another, so what the last one left is renewed here: lines,
// warnings, log and bar. The lines are reopened before the warnings are sought, and the buttons
// come last.
void TF_IntegracaoEPTADetalhe::FormShow(QObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    reopenItems();
    atualizarAvisos();
    limparProgresso();
    // Set on the bar itself, since ProgressLog::setProgress may hold back a change that comes soon
    // after another.
    barraProgresso->setValue(0);
    // The plate parameters are optional in the context. They are read again because they may have
    // changed on the list screen since the last showing.
    if (m_context.parametroPlaca) {
        m_context.parametroPlaca->close();
        m_context.parametroPlaca->open();
    }
    atualizarBotoes();
}

// The window handles events while an action runs, so a close can arrive in the middle of a load.
// It is turned down before the base version sees it, and the user can close once the action has
// ended.
void TF_IntegracaoEPTADetalhe::FormClose(QObject* Sender, CloseAction& Action) {
    if (m_busy) {
        Action = CloseAction::None;
        return;
    }
    TF_DetailGrid5::FormClose(Sender, Action);
}

// The two results of deleteLines are told apart by falha: true with falha empty returns true;
// false with falha filled returns false and leaves the error to the caller; false with falha empty
// is the refusal, which throws.
bool TF_IntegracaoEPTADetalhe::apagarRegistrosImportados(std::exception_ptr& falha) {
    // Outside the pending state the session warns, and the calling operation stops silently.
    if (!m_session->deleteLines(falha) && !falha)
        throw platform::widgets::SilentAbort();
    return !falha;
}

void TF_IntegracaoEPTADetalhe::atualizarBotoes() {
    const ImportState current = state();
    // One button serves both directions, so it is enabled when either is allowed. Its caption
    // follows offersProcessing, the same question processarRegistros asks, so a disabled button
    // has a fitting caption too.
    B_Processar->setEnabled(current.allowsProcessing() || current.allowsUndo());
    B_Importar->setEnabled(current.allowsLoading());
    B_Processar->setText(current.offersProcessing() ? QStringLiteral("&Processar")
                                                    : QStringLiteral("&Desfazer"));
    // Closed before the parameter changes, then opened for the current import, so the answer is
    // not the one for the import shown before.
    qryValidaRegistrosErro.close();
    qryValidaRegistrosErro.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    qryValidaRegistrosErro.open();
    // No row counts as no errors. isEmpty is tested first so that the field is read only when
    // there is a row.
    B_ValidarErros->setEnabled(
        !qryValidaRegistrosErro.isEmpty() &&
        qryValidaRegistrosErro.fieldByName(QStringLiteral("POSSUI_ERROS")).asInteger() == 1);
}

void TF_IntegracaoEPTADetalhe::limparProgresso() {
    richProgresso->clearLog();
}

void TF_IntegracaoEPTADetalhe::adicionarProgresso(const QString& texto, const QColor& cor) {
    richProgresso->add(texto, cor);
}

void TF_IntegracaoEPTADetalhe::atualizarAvisos() {
    m_session->lookForWarnings();
    // The cell styler looks the warnings up while painting, and a change in them alone does not
    // touch the dataset, so the repaint is asked for here.
    grdDetalhe->viewport()->update();
}

// Handed out by reference, not as a snapshot: a later lookForWarnings may change what the caller
// sees.
const QHash<qint64, QStringList>& TF_IntegracaoEPTADetalhe::avisos() const {
    return m_session->warnings();
}

// QVariantMap takes only text keys, so item 42 with two warnings becomes "42" with a list of two.
// The map is ordered as text, "10" before "9".
QVariantMap TF_IntegracaoEPTADetalhe::warningsByItem() const {
    QVariantMap byItem;
    const QHash<qint64, QStringList>& warnings = m_session->warnings();
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it)
        byItem.insert(QString::number(it.key()), it.value());
    return byItem;
}

// The row is a position in the item query, while warnings are kept by item id; this goes from one
// to the other. A value of 1234.0 gives 1234, and 0 is returned when the query has no such field.
qint64 TF_IntegracaoEPTADetalhe::itemAt(int row) const {
    const platform::db::Field* key =
        qryImportacaoItem.findField(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"));
    return key ? qint64(qryImportacaoItem.valueAt(row, key->index()).toDouble()) : 0;
}

// Messages come first, then warnings, one per line. If wholeText gives "A", a blank line and "B",
// and the line has the warning "W", the tip reads A, B, W: blank entries are dropped, the others
// kept as they are.
QString TF_IntegracaoEPTADetalhe::rowToolTip(int row) const {
    QStringList lines;
    if (const platform::db::Field* message = qryImportacaoItem.findField(QStringLiteral("MENSAGEM_ERRO")))
        for (const QString& entry : platform::widgets::CellToolTip::wholeText(
                                        qryImportacaoItem.valueAt(row, message->index()).toString())
                                        .split(QLatin1Char('\n')))
            if (!entry.trimmed().isEmpty())
                lines << entry;
    // An item without warnings yields an empty list here, which adds nothing.
    lines << m_session->warnings().value(itemAt(row));
    return lines.join(QLatin1Char('\n'));
}

bool TF_IntegracaoEPTADetalhe::eventFilter(QObject* watched, QEvent* event) {
    // A row with warnings tells them whole, with its messages, wherever the pointer rests on it; other
    // rows keep the grid's own tips.
    if (event->type() == QEvent::ToolTip && watched == grdDetalhe->viewport()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The position is relative to the viewport, as indexAt expects. Below the last line the
        // index is invalid and its row is -1, which the next check turns away.
        const int row = grdDetalhe->indexAt(help->pos()).row();
        if (row >= 0 && m_session->warnings().contains(itemAt(row))) {
            QToolTip::showText(help->globalPos(), rowToolTip(row), grdDetalhe->viewport());
            // Returning true ends the event, so the grid does not put its own tip over this one.
            return true;
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

bool TF_IntegracaoEPTADetalhe::validarRegistro() {
    return m_session->validateCurrent();
}

// The buttons are set again however the load ends, including the early returns of importarArquivo
// when there is no folder or no file is chosen.
void TF_IntegracaoEPTADetalhe::B_ImportarClick(QObject*) {
    // The load's own outcome is what the user must see; the buttons are set again next time.
    const Afterwards finally([this] { atualizarBotoes(); });
    importarArquivo();
}

void TF_IntegracaoEPTADetalhe::importarArquivo() {
    m_session->prepareLoad();
    Query* settings = m_context.parametros;
    // A missing, closed or empty parameter query and an empty field all come out as an empty
    // folder, and so share the one warning below.
    const QString folder = settings && settings->isActive() && !settings->isEmpty()
                               ? settings->fieldByName(QStringLiteral("CAMINHO_ARQUIVO_EPTA")).asString()
                               : QString();
    if (folder.isEmpty()) {
        MessageBoxes::warning(
            QStringLiteral("É Necessário informar o caminho do arquivo na aba de Parâmetros!"));
        return;
    }
    const QString path = platform::widgets::FileDialog::current().getOpenFileName(
        this, QStringLiteral("Arquivo de Abastecimento"), folder, QStringLiteral(".txt"));
    // An empty path means the dialog was cancelled: nothing is loaded and no message is shown.
    if (path.isEmpty())
        return;
    // The session loads the file and closes the import; an error that kept the file from being read comes
    // back from it for the error dialog.
    m_session->load(path);
}

// Validation may stop partway with some lines already changed, so the error is set aside until the
// grid is repainted and the buttons match the import, and only then thrown on.
void TF_IntegracaoEPTADetalhe::B_ValidarErrosClick(QObject*) {
    std::exception_ptr error;
    try {
        m_session->validateAll();
    } catch (...) {
        error = std::current_exception();
    }
    grdDetalhe->viewport()->update();
    atualizarBotoes();
    if (error)
        std::rethrow_exception(error);
}

void TF_IntegracaoEPTADetalhe::B_ProcessarClick(QObject*) {
    // What processing itself met is already in the log; the buttons are set again next time.
    const Afterwards finally([this] {
        // The lines are read again before the buttons are set, so the grid shows what processing
        // or undoing left in the database.
        reopenItems();
        atualizarBotoes();
    });
    processarRegistros();
}

void TF_IntegracaoEPTADetalhe::processarRegistros() {
    // Asked before the call, because processOrUndo may change the state and the answer afterwards
    // would no longer tell which way the action went.
    const bool processing = state().offersProcessing();
    // Only a finished processing changes the caption here. After an undo, or an outcome other than
    // Done, it is left to atualizarBotoes, which the caller runs next.
    if (m_session->processOrUndo() == ImportSession::ProcessOutcome::Done && processing)
        B_Processar->setText(QStringLiteral("&Desfazer"));
}

} // namespace epta
