#include "TF_IntegracaoEPTADetalhe.h"

#include "EptaWidgets.h"
#include "ProgressLog.h"
#include "epta/core/Afterwards.h"
#include "epta/core/BrazilianNumber.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/ImportOperations.h"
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

namespace {

// The error's whole text: what() ends at the first NUL, and a value quoted from a damaged file may hold one.
// The database's own errors (often the engine's English) are worded by the database, as the error dialog
// words them, with their text kept after the wording.
QString errorText(const std::exception& error) {
    if (const auto* e = dynamic_cast<const platform::db::DataSetError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const platform::db::DatabaseError*>(&error))
        return shared::ErrorWording::withTechnicalText(e->message());
    if (const auto* e = dynamic_cast<const shared::GeneralError*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

} // namespace

const QColor TF_IntegracaoEPTADetalhe::kVerde(0, 128, 0);
const QColor TF_IntegracaoEPTADetalhe::kVermelho(255, 0, 0);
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
    richProgresso->setProgressBar(barraProgresso);
    progressLayout->addWidget(richProgresso, 1);
    progressLayout->addWidget(barraProgresso);
    panelLayout->addWidget(GroupBoxProgresso, 1);

    SupplyImporter::setUpItems(qryImportacaoItem, updImportacaoItem, [this] { return importId(); });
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
        // Warnings never outweigh a message: a line with both stays red.
        text = hasMessage ? QColor(Qt::red) : m_avisos.contains(itemAt(row)) ? kLaranja : QColor(Qt::black);
    });
    grdDetalhe->viewport()->installEventFilter(this);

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
            m_busy = true;
            guarded(button, [&] { (this->*handler)(button); });
            m_busy = false;
        });
    };
    wire(B_Importar, &TF_IntegracaoEPTADetalhe::B_ImportarClick);
    wire(B_ValidarErros, &TF_IntegracaoEPTADetalhe::B_ValidarErrosClick);
    wire(B_Processar, &TF_IntegracaoEPTADetalhe::B_ProcessarClick);
}

TF_IntegracaoEPTADetalhe::~TF_IntegracaoEPTADetalhe() {
    grdDetalhe->setDataSource(nullptr);
    delete dsImportacaoItem;
    dsImportacaoItem = nullptr;
}

Query* TF_IntegracaoEPTADetalhe::importList() const {
    return m_context.importList ? m_context.importList : MainTable;
}

double TF_IntegracaoEPTADetalhe::importId() const {
    Query* list = importList();
    return list && list->isActive() ? list->fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat()
                                    : 0.0;
}

ImportState TF_IntegracaoEPTADetalhe::state() const {
    Query* list = importList();
    if (!list || !list->isActive())
        return ImportState::fromCode(QString());
    return ImportState::fromCode(list->fieldByName(QStringLiteral("SITUACAO")).asString())
        .givenRequisitions(ImportOperations::hasRequisitions(importId()));
}

void TF_IntegracaoEPTADetalhe::reopenItems() {
    qryImportacaoItem.close();
    qryImportacaoItem.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    qryImportacaoItem.open();
}

void TF_IntegracaoEPTADetalhe::FormShow(QObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    reopenItems();
    atualizarAvisos();
    limparProgresso();
    barraProgresso->setValue(0);
    if (m_context.parametroPlaca) {
        m_context.parametroPlaca->close();
        m_context.parametroPlaca->open();
    }
    atualizarBotoes();
}

void TF_IntegracaoEPTADetalhe::FormClose(QObject* Sender, CloseAction& Action) {
    if (m_busy) {
        Action = CloseAction::None;
        return;
    }
    TF_DetailGrid5::FormClose(Sender, Action);
}

bool TF_IntegracaoEPTADetalhe::apagarRegistrosImportados(std::exception_ptr& falha) {
    if (!state().allowsReplacingLines()) {
        MessageBoxes::warning(QStringLiteral(
            "Atenção! Não é pemitido alteração dos dados, pois os mesmos não estão pendentes!"));
        throw platform::widgets::SilentAbort();
    }
    falha = nullptr;
    try {
        ImportOperations::deleteLines(importId());
        m_avisos.clear();
    } catch (const std::exception&) {
        // The lines are still there; the caller goes on and tells its user why.
        falha = std::current_exception();
    }
    reopenItems();
    return !falha;
}

void TF_IntegracaoEPTADetalhe::atualizarBotoes() {
    const ImportState current = state();
    B_Processar->setEnabled(current.allowsProcessing() || current.allowsUndo());
    B_Importar->setEnabled(current.allowsLoading());
    B_Processar->setText(current.offersProcessing() ? QStringLiteral("&Processar")
                                                    : QStringLiteral("&Desfazer"));
    qryValidaRegistrosErro.close();
    qryValidaRegistrosErro.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    qryValidaRegistrosErro.open();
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
    SupplyWarnings warnings(importId());
    warnings.checkAll(qryImportacaoItem);
    m_avisos = warnings.byItem();
    grdDetalhe->viewport()->update();
}

void TF_IntegracaoEPTADetalhe::logWarningCount(int lines) {
    if (lines > 0)
        adicionarProgresso(QStringLiteral("Abastecimentos com avisos: %1 (não impedem o processamento).")
                               .arg(BrazilianNumber::format(lines, 0)),
                           kLaranja);
}

QVariantMap TF_IntegracaoEPTADetalhe::warningsByItem() const {
    QVariantMap byItem;
    for (auto it = m_avisos.cbegin(); it != m_avisos.cend(); ++it)
        byItem.insert(QString::number(it.key()), it.value());
    return byItem;
}

qint64 TF_IntegracaoEPTADetalhe::itemAt(int row) const {
    const platform::db::Field* key =
        qryImportacaoItem.findField(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"));
    return key ? qint64(qryImportacaoItem.valueAt(row, key->index()).toDouble()) : 0;
}

QString TF_IntegracaoEPTADetalhe::rowToolTip(int row) const {
    QStringList lines;
    if (const platform::db::Field* message = qryImportacaoItem.findField(QStringLiteral("MENSAGEM_ERRO")))
        for (const QString& entry : platform::widgets::CellToolTip::wholeText(
                                        qryImportacaoItem.valueAt(row, message->index()).toString())
                                        .split(QLatin1Char('\n')))
            if (!entry.trimmed().isEmpty())
                lines << entry;
    lines << m_avisos.value(itemAt(row));
    return lines.join(QLatin1Char('\n'));
}

bool TF_IntegracaoEPTADetalhe::eventFilter(QObject* watched, QEvent* event) {
    // A row with warnings tells them whole, with its messages, wherever the pointer rests on it; other
    // rows keep the grid's own tips.
    if (event->type() == QEvent::ToolTip && watched == grdDetalhe->viewport()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = grdDetalhe->indexAt(help->pos()).row();
        if (row >= 0 && m_avisos.contains(itemAt(row))) {
            QToolTip::showText(help->globalPos(), rowToolTip(row), grdDetalhe->viewport());
            return true;
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_IntegracaoEPTADetalhe::setState(const ImportState& state) {
    Query* list = importList();
    if (!list->isEditing())
        list->edit();
    list->fieldByName(QStringLiteral("SITUACAO")).setAsString(state.code());
}

std::unique_ptr<SupplyImporter> TF_IntegracaoEPTADetalhe::importer(bool logLines) {
    const SupplyLineValidator::Parameters parameters{
        .company = importList()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
        .productMapping = m_context.deParaProdutos,
        .movementTypeSet = SupplyLineValidator::movementTypeSetIn(m_context.parametros)};
    auto importer = std::make_unique<SupplyImporter>(qryImportacaoItem, parameters);
    if (logLines) {
        connect(importer.get(), &SupplyImporter::lineStarted, this, [this](int, const QString& identifier) {
            adicionarProgresso(QString(), kVerde);
            adicionarProgresso(QStringLiteral("----------- Importando Identificação - ") + identifier +
                                   QStringLiteral("---------------"),
                               kVerde);
        });
        connect(importer.get(), &SupplyImporter::lineWithMessages, this, [this](int, const QString& message) {
            adicionarProgresso(QString(), kVermelho);
            adicionarProgresso(message, kVermelho);
        });
        connect(importer.get(), &SupplyImporter::lineWithWarnings, this,
                [this](int, const QStringList& warnings) {
                    for (const QString& warning : warnings)
                        adicionarProgresso(warning, kLaranja);
                });
    }
    connect(importer.get(), &SupplyImporter::lineDone, richProgresso, &ProgressLog::setProgress);
    return importer;
}

bool TF_IntegracaoEPTADetalhe::validarRegistro() {
    return importer(false)->validateCurrent();
}

void TF_IntegracaoEPTADetalhe::saveHeader() {
    Grava();
    Altera();
}

void TF_IntegracaoEPTADetalhe::B_ImportarClick(QObject*) {
    // The load's own outcome is what the user must see; the buttons are set again next time.
    const Afterwards finally([this] { atualizarBotoes(); });
    importarArquivo();
}

void TF_IntegracaoEPTADetalhe::importarArquivo() {
    Query* list = importList();
    if (list->isEditing())
        Grava();
    Altera();
    limparProgresso();

    Query* settings = m_context.parametros;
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
    if (path.isEmpty())
        return;

    bool failed = false;
    bool readingBegan = false;
    QString errorMessage;
    std::exception_ptr readError;
    const QString name = SupplyFileReader::fileName(path);
    const QString extension = SupplyFileReader::fileExtension(path);
    const QString shownName = QFileInfo(path).fileName();
    const QByteArray codePage = platform::db::RegionalSettings::current().codePage;
    // The file is read twice, a block at a time, never held whole: once to measure it, which refuses a line
    // far longer than the layout before anything is stored, and once to load its lines.
    QFile file;
    std::optional<SupplyFileStream> lines;
    SupplyFileShape shape;
    try {
        SupplyFileReader::open(file, path);
        shape = SupplyFileShape::measure(file, codePage, shownName);
        if (!file.seek(0))
            throw shared::GeneralError(SupplyFileDecoder::readFailed(shownName), file.errorString());
        lines.emplace(file, codePage, shape, shownName);
    } catch (...) {
        failed = true;
        readError = std::current_exception();
    }
    barraProgresso->setValue(0);
    barraProgresso->setMaximum(int(std::min<qint64>(shape.lines, std::numeric_limits<int>::max())));

    bool declined = false;
    QString deleteFailure;
    if (!readError && name == list->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString()) {
        const int answer = MessageBoxes::confirm(
            QStringLiteral("Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?"));
        std::exception_ptr notDeleted;
        if (answer != platform::widgets::mrYes) {
            failed = true; // declined: closes as a failed load, without an error
            declined = true;
        } else if (!apagarRegistrosImportados(notDeleted)) { // refused unless pending: its warning ends it
            // The old lines could not be deleted: the new ones are added and the load fails, saying why.
            failed = true;
            deleteFailure =
                QStringLiteral("Não foi possível excluir os itens já importados: ") + errorText(notDeleted);
        }
    }

    // The stored copy: the trimmed text, each line ended by CR LF, also the lines after one that stopped the
    // load; kept in a temporary file while the file is read, as a long file's text is not held whole.
    std::optional<StoredCopy> storedCopy;
    std::unique_ptr<SupplyImporter> loader;
    if (!readError && !declined) {
        readingBegan = true;
        // The copy of the file loaded before goes now, as the new one replaces it at the end anyway.
        ImportOperations::storeCopy(importId(), nullptr);
        loader = importer(true);
        const auto nextLine = [&](QString& line) {
            if (!lines->next(line))
                return false;
            storedCopy->add(line);
            return true;
        };
        try {
            storedCopy.emplace();
            // The lines' entries go into the log a screenful at a time; all of them are there when it ends.
            const ProgressLog::Batch batch(*richProgresso);
            if (!loader->load(nextLine))
                failed = true;
        } catch (const std::exception& e) {
            failed = true;
            errorMessage = errorText(e);
        }
        if (const SupplyWarnings* found = loader->warnings())
            m_avisos.insert(found->byItem());
        try {
            QString rest;
            while (storedCopy && nextLine(rest)) {
            }
        } catch (const std::exception& e) {
            failed = true;
            if (errorMessage.isEmpty())
                errorMessage = errorText(e);
        }
    }

    if (!failed) {
        setState(ImportState::importado());
        adicionarProgresso(QString(42, QLatin1Char('-')), kVerde);
        adicionarProgresso(
            QStringLiteral("Arquivo Importado Com Sucesso! Utilize o Botão processar para gerar os "
                           "dados no sistema!"),
            kVerde);
    } else {
        setState(ImportState::pendente());
        adicionarProgresso(QString(), kVermelho);
        if (!deleteFailure.isEmpty())
            adicionarProgresso(deleteFailure, kVermelho);
        if (deleteFailure.isEmpty() || !errorMessage.isEmpty())
            adicionarProgresso(errorMessage, kVermelho);
    }
    if (loader && loader->summary().lines() > 0) {
        logWarningCount(loader->summary().linesWithWarnings());
        adicionarProgresso(QString(), kVerde);
        for (const QString& line : loader->summary().lines(m_context.deParaProdutos))
            adicionarProgresso(line, kVerde);
    }
    // What the warnings kept of every line goes before the lines are read again.
    loader.reset();
    if (readingBegan) {
        list->fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(name);
        list->fieldByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(extension);
    }
    saveHeader();
    // A copy that could not be written whole is not kept: the import keeps none rather than part of one.
    if (readingBegan)
        ImportOperations::storeCopy(importId(),
                                    storedCopy && storedCopy->isWhole() ? storedCopy->device() : nullptr);
    reopenItems();
    if (readError)
        std::rethrow_exception(readError);
}

void TF_IntegracaoEPTADetalhe::B_ValidarErrosClick(QObject*) {
    bool failed = false;
    bool completed = false;
    barraProgresso->setValue(0);
    limparProgresso();
    adicionarProgresso(QString(), kVerde);
    adicionarProgresso(QStringLiteral("Iniciando Validação dos Dados Informados."), kVerde);
    std::exception_ptr error;
    std::unique_ptr<SupplyImporter> checker = importer(false);
    try {
        reopenItems();
        barraProgresso->setMaximum(qryImportacaoItem.recordCount());
        failed = !checker->validateAll();
        completed = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (const SupplyWarnings* found = checker->warnings())
        m_avisos = found->byItem();
    grdDetalhe->viewport()->update();
    Query* list = importList();
    if (!list->isEditing())
        list->edit();
    if (completed && !failed) {
        adicionarProgresso(QString(), kVerde);
        adicionarProgresso(QStringLiteral("Dados Validados com Sucesso!"), kVerde);
        setState(ImportState::importado());
    } else {
        adicionarProgresso(QString(), kVermelho);
        adicionarProgresso(QStringLiteral("Possuem Registros que não foram validados!"), kVermelho);
        setState(ImportState::pendente());
    }
    logWarningCount(int(m_avisos.size()));
    saveHeader();
    atualizarBotoes();
    if (error)
        std::rethrow_exception(error);
}

void TF_IntegracaoEPTADetalhe::B_ProcessarClick(QObject*) {
    // What processing itself met is already in the log; the buttons are set again next time.
    const Afterwards finally([this] {
        reopenItems();
        atualizarBotoes();
    });
    processarRegistros();
}

void TF_IntegracaoEPTADetalhe::processarRegistros() {
    const bool processing = state().offersProcessing();
    QString question = processing ? QStringLiteral("Deseja Processar os Registros Importados?")
                                  : QStringLiteral("Deseja Cancelar os Registros Processados?");
    // Posting the same fuel twice is what a clerk must not miss; it never stops processing.
    if (processing)
        if (const int again = ImportOperations::alreadyImportedLines(importId()); again > 0)
            question +=
                QStringLiteral("\nHá %1 abastecimentos já importados em outras importações.").arg(again);
    if (MessageBoxes::confirm(question) != platform::widgets::mrYes)
        return;
    limparProgresso();
    adicionarProgresso(processing ? QStringLiteral("Iniciando Processo dos Registros Importados")
                                  : QStringLiteral("Iniciando Cancelamento dos registros processados"),
                       kVerde);
    try {
        processing ? ImportOperations::process(importId()) : ImportOperations::undo(importId());
        adicionarProgresso(processing ? QStringLiteral("Registros Processados com Sucesso!")
                                      : QStringLiteral("Registros Cancelado com Sucesso!"),
                           kVerde);
        setState(processing ? ImportState::processado() : ImportState::cancelado());
        saveHeader();
        if (processing)
            B_Processar->setText(QStringLiteral("&Desfazer"));
    } catch (const std::exception& e) {
        // The failure is reported in the log only; the import keeps its state.
        adicionarProgresso((processing ? QStringLiteral("Falha no Processamento, Erro: ")
                                       : QStringLiteral("Falha no Cancelamento, Erro: ")) +
                               errorText(e),
                           kVermelho);
    }
}

} // namespace epta
