#include "TF_IntegracaoEPTADetalhe.h"

#include "EptaObjects.h"
#include "EptaStatements.h"
#include "TF_IntegracaoEPTA.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/Default2.h"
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

TF_IntegracaoEPTADetalhe::TF_IntegracaoEPTADetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_IntegracaoEPTADetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Integração EPTA-VDA"));
    setClientSize(1020, 581);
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
    grdDetalhe->setBands({GridBand{QString(), 3}, GridBand{QStringLiteral("Informações Abastecimento"), 12},
                          GridBand{QStringLiteral("Informações do Veículo"), 5},
                          GridBand{QStringLiteral("Requisição"), 2}, GridBand{QStringLiteral("Erro"), 1}});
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
        text = hasMessage ? QColor(Qt::red) : QColor(Qt::black);
    });

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(grdDetalhe, 1);
}

TF_IntegracaoEPTADetalhe::~TF_IntegracaoEPTADetalhe() {
    grdDetalhe->setDataSource(nullptr);
    delete dsImportacaoItem;
    dsImportacaoItem = nullptr;
}

Query* TF_IntegracaoEPTADetalhe::importList() const {
    if (F_IntegracaoEPTA)
        return &F_IntegracaoEPTA->MainTable;
    return MainTable;
}

double TF_IntegracaoEPTADetalhe::importId() const {
    Query* list = importList();
    return list && list->isActive() ? list->fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asFloat()
                                    : 0.0;
}

void TF_IntegracaoEPTADetalhe::reopenItems() {
    qryImportacaoItem.close();
    qryImportacaoItem.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(importId());
    qryImportacaoItem.open();
}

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
    reopenItems();
    return deleted;
}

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
    B_ValidarErros->setEnabled(
        !qryValidaRegistrosErro.isEmpty() &&
        qryValidaRegistrosErro.fieldByName(QStringLiteral("POSSUI_ERROS")).asInteger() == 1);
}

void TF_IntegracaoEPTADetalhe::limparProgresso() {
    richProgresso->clear();
    m_logHasLines = false;
}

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
    QCoreApplication::processEvents();
}

} // namespace epta
