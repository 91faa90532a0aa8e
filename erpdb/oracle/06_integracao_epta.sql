-- The EPTA integration's package: turning a clean import into stock requisitions and undoing it. Both lock the
-- import's header first, so two clerks working on the same import take turns: the second one waits, then
-- finds the first one's work and is refused with the same words as anyone who processes an import twice.
-- Both check everything before writing and write inside a savepoint, which also moves the header's SITUACAO
-- ('R' processed, 'C' undone), so the import's state commits with its requisitions.

CREATE OR REPLACE PACKAGE VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA AS
    -- One requisition with one item per line of the import, numbered from VELDA_MAT.SQ_REQUISICAO; the lines
    -- keep the requisition's year and number.
    PROCEDURE PROCESSAR_IMPORTACAO(P_ID_IMPORTACAO_DADOS_EPTA IN NUMBER);
    -- Deletes the requisitions processing made for the import and clears the lines' two columns.
    PROCEDURE DESFAZER_IMPORTACAO(P_ID_IMPORTACAO_DADOS_EPTA IN NUMBER);
END;
/

CREATE OR REPLACE PACKAGE BODY VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA AS
    -- The line checked last, as the requisition it becomes.
    G_MATERIAL  NUMBER(10);
    G_CONTA     NUMBER(10);
    G_OBJETO    NUMBER(10);
    G_VEICULO   NUMBER(10);
    G_PLACA     VARCHAR2(20);

    PROCEDURE RECUSA(P_MENSAGEM IN VARCHAR2) IS
    BEGIN
        RAISE_APPLICATION_ERROR(-20001, P_MENSAGEM);
    END;

    -- The import's key, checked; its header is locked until the caller's transaction ends.
    FUNCTION TRAVA_IMPORTACAO(P_ID IN NUMBER) RETURN NUMBER IS
        V_EMPRESA NUMBER(3);
    BEGIN
        IF P_ID IS NULL THEN
            RECUSA('Informe o identificador da importação EPTA.');
        END IF;
        IF P_ID <> FLOOR(P_ID) THEN
            RECUSA('Identificador da importação inválido: ' || P_ID);
        END IF;
        SELECT CODIGO_EMPRESA INTO V_EMPRESA
          FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA
         WHERE ID_IMPORTACAO_DADOS_EPTA = P_ID
           FOR UPDATE;
        RETURN V_EMPRESA;
    EXCEPTION
        WHEN NO_DATA_FOUND THEN
            RECUSA('Importação EPTA ' || P_ID || ' não encontrada.');
            RETURN NULL;
    END;

    -- Why a line has no plate parameter for its product, in the words the user can act on.
    FUNCTION SEM_PARAMETRO(P_LINHA IN NUMBER, P_PLACA IN VARCHAR2, P_PRODUTO IN VARCHAR2) RETURN VARCHAR2 IS
        V_PARA    NUMBER(10);
        V_QUANTAS NUMBER(10);
    BEGIN
        SELECT COUNT(*), MAX(CODIGO_MATERIAL_PARA) INTO V_QUANTAS, V_PARA
          FROM VELDA_FRO.MATERIAL_DE_PARA_EPTA
         WHERE CODIGO_MATERIAL_DE = P_PRODUTO;
        IF V_QUANTAS = 0 THEN
            RETURN 'O produto EPTA <' || P_PRODUTO || '> da linha ' || P_LINHA ||
                   ' não está cadastrado no De Para de produtos da integração EPTA.';
        END IF;
        IF V_PARA IS NULL THEN
            RETURN 'O produto EPTA <' || P_PRODUTO || '> da linha ' || P_LINHA ||
                   ' não possui Material Para no De Para de produtos da integração EPTA.';
        END IF;
        RETURN 'A placa <' || P_PLACA || '> com o produto EPTA <' || P_PRODUTO || '> da linha ' || P_LINHA ||
               ' não está parametrizada na integração EPTA.';
    END;

    -- Checks one line as processing needs it and leaves what it becomes in the G_ variables; a line that
    -- cannot become a requisition is refused saying why.
    PROCEDURE CONFERE_LINHA(P_ID IN NUMBER, P_LINHA IN NUMBER, P_IDENTIFICACAO_VEICULO IN VARCHAR2,
                            P_PRODUTO IN VARCHAR2, P_QUANTIDADE IN NUMBER, P_ANO_REQUISICAO IN NUMBER,
                            P_NUMERO_REQUISICAO IN NUMBER, P_MENSAGEM_ERRO IN CLOB) IS
        CURSOR C_PARAMETRO(P_PLACA VARCHAR2, P_CODIGO_DE VARCHAR2) IS
            SELECT CODIGO_MATERIAL, CODIGO_CONTA_CONTABIL, POSSUI_CENTRO_CUSTO, CODIGO_OBJETO_CUSTO,
                   CODIGO_EQUIPAMENTO, CODIGO_EQUIPAMENTO_PARA
              FROM VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA
             WHERE PLACA_SEM_ESPACO = P_PLACA
               AND CODIGO_MATERIAL_DE = P_CODIGO_DE
             ORDER BY ID_PARAMETRO_PLACA_EPTA;
        V_PARAMETRO C_PARAMETRO%ROWTYPE;
        V_ACHOU     NUMBER(1);
        V_QUANTAS   NUMBER(10);
    BEGIN
        G_PLACA := REPLACE(P_IDENTIFICACAO_VEICULO, ' ', '');
        IF P_NUMERO_REQUISICAO IS NOT NULL AND P_NUMERO_REQUISICAO <> 0 THEN
            RECUSA('A importação EPTA ' || P_ID || ' já foi processada: a linha ' ||
                   P_LINHA || ' já possui a requisição ' ||
                   P_ANO_REQUISICAO || '/' || P_NUMERO_REQUISICAO || '.');
        END IF;
        IF LENGTH(TRIM(P_MENSAGEM_ERRO)) > 0 THEN
            RECUSA('A importação EPTA ' || P_ID || ' possui linha com erro de validação (linha ' ||
                   P_LINHA ||
                   '). Corrija os parâmetros e valide os erros antes de processar.');
        END IF;
        IF P_QUANTIDADE IS NULL OR P_QUANTIDADE <= 0 THEN
            RECUSA('A linha ' || P_LINHA || ' da importação EPTA ' || P_ID ||
                   ' não possui quantidade abastecida.');
        END IF;

        V_ACHOU := 0;
        OPEN C_PARAMETRO(G_PLACA, P_PRODUTO);
        FETCH C_PARAMETRO INTO V_PARAMETRO;
        IF C_PARAMETRO%FOUND THEN
            V_ACHOU := 1;
        END IF;
        CLOSE C_PARAMETRO;
        IF V_ACHOU = 0 THEN
            RECUSA(SEM_PARAMETRO(P_LINHA, G_PLACA, P_PRODUTO));
        END IF;
        G_MATERIAL := V_PARAMETRO.CODIGO_MATERIAL;
        G_CONTA := V_PARAMETRO.CODIGO_CONTA_CONTABIL;
        G_OBJETO := NULL;
        IF V_PARAMETRO.CODIGO_OBJETO_CUSTO IS NOT NULL AND V_PARAMETRO.CODIGO_OBJETO_CUSTO <> 0 THEN
            G_OBJETO := V_PARAMETRO.CODIGO_OBJETO_CUSTO;
        END IF;
        IF V_PARAMETRO.POSSUI_CENTRO_CUSTO = 1 AND G_OBJETO IS NULL THEN
            RECUSA('A placa <' || G_PLACA || '> da linha ' || P_LINHA ||
                   ' usa uma conta contábil que exige objeto de custo, e o parâmetro da placa não possui um.');
        END IF;
        -- The target vehicle, when given, is the one charged.
        IF V_PARAMETRO.CODIGO_EQUIPAMENTO_PARA IS NOT NULL AND V_PARAMETRO.CODIGO_EQUIPAMENTO_PARA <> 0 THEN
            SELECT COUNT(*) INTO V_QUANTAS
              FROM VELDA_FRO.EQUIPAMENTO
             WHERE CODIGO_EQUIPAMENTO = V_PARAMETRO.CODIGO_EQUIPAMENTO_PARA;
            IF V_QUANTAS = 0 THEN
                RECUSA('O veículo ' || V_PARAMETRO.CODIGO_EQUIPAMENTO_PARA ||
                       ' informado como Para Veículo da placa <' || G_PLACA || '> não está cadastrado.');
            END IF;
            G_VEICULO := V_PARAMETRO.CODIGO_EQUIPAMENTO_PARA;
        ELSIF V_PARAMETRO.CODIGO_EQUIPAMENTO IS NOT NULL AND V_PARAMETRO.CODIGO_EQUIPAMENTO <> 0 THEN
            G_VEICULO := V_PARAMETRO.CODIGO_EQUIPAMENTO;
        ELSE
            RECUSA('A placa <' || G_PLACA || '> da linha ' || P_LINHA ||
                   ' não possui veículo parametrizado na integração EPTA.');
        END IF;
    END;

    PROCEDURE PROCESSAR_IMPORTACAO(P_ID_IMPORTACAO_DADOS_EPTA IN NUMBER) IS
        V_ID         NUMBER(10);
        V_EMPRESA    NUMBER(3);
        V_TIPO       NUMBER(5);
        V_QUANTAS    NUMBER(10);
        V_LINHAS     NUMBER(10) := 0;
        V_AGORA      DATE := SYSDATE;
        V_DATA       DATE;
        V_ANO        NUMBER(4);
        V_NUMERO     NUMBER(10);
        V_OBSERVACAO VARCHAR2(255);
        CURSOR C_LINHAS(P_ID NUMBER) IS
            SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, QUANTIDADE,
                   VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, DATA_ABASTECIMENTO, NUMERO_CUPOM,
                   ANO_REQUISICAO, NUMERO_REQUISICAO, MENSAGEM_ERRO
              FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM
             WHERE ID_IMPORTACAO_DADOS_EPTA = P_ID
             ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM;
        CURSOR C_PARAMETRO_EPTA IS
            SELECT CODIGO_TIPO_MOVIMENTACAO_REQ FROM VELDA_FRO.PARAMETRO_EPTA ORDER BY ID_PARAMETRO_EPTA;
    BEGIN
        V_EMPRESA := TRAVA_IMPORTACAO(P_ID_IMPORTACAO_DADOS_EPTA);
        V_ID := P_ID_IMPORTACAO_DADOS_EPTA;

        OPEN C_PARAMETRO_EPTA;
        FETCH C_PARAMETRO_EPTA INTO V_TIPO;
        CLOSE C_PARAMETRO_EPTA;
        IF V_TIPO IS NULL OR V_TIPO = 0 THEN
            RECUSA('Tipo de movimentação das requisições não informado nos parâmetros da integração EPTA.');
        END IF;
        -- The settings screen only warns about an unknown movement type, so it may be stored; the
        -- requisitions need a real one.
        SELECT COUNT(*) INTO V_QUANTAS
          FROM VELDA_MAT.TIPO_MOVIMENTACAO
         WHERE CODIGO_TIPO_MOVIMENTACAO = V_TIPO;
        IF V_QUANTAS = 0 THEN
            RECUSA('O tipo de movimentação ' || V_TIPO ||
                   ' informado nos parâmetros da integração EPTA não está cadastrado.');
        END IF;

        -- Every line is checked before anything is written, so a refusal leaves the database as it was.
        FOR R IN C_LINHAS(V_ID) LOOP
            CONFERE_LINHA(V_ID, R.ID_IMPORTACAO_DADOS_EPTA_ITEM, R.IDENTIFICACAO_VEICULO, R.IDENTIFICADOR_PRODUTO,
                              R.QUANTIDADE, R.ANO_REQUISICAO, R.NUMERO_REQUISICAO, R.MENSAGEM_ERRO);
            V_LINHAS := V_LINHAS + 1;
        END LOOP;
        -- Processing an import without lines would leave it processed with nothing to undo, and an import in
        -- that state can neither be undone nor deleted.
        IF V_LINHAS = 0 THEN
            RECUSA('A importação EPTA ' || V_ID || ' não possui linhas a processar.');
        END IF;

        SAVEPOINT PROCESSAR_IMPORTACAO;
        BEGIN
            -- Each line is checked again as it is written: what is written is what was checked.
            FOR R IN C_LINHAS(V_ID) LOOP
                CONFERE_LINHA(V_ID, R.ID_IMPORTACAO_DADOS_EPTA_ITEM, R.IDENTIFICACAO_VEICULO, R.IDENTIFICADOR_PRODUTO,
                              R.QUANTIDADE, R.ANO_REQUISICAO, R.NUMERO_REQUISICAO, R.MENSAGEM_ERRO);
                V_DATA := NVL(R.DATA_ABASTECIMENTO, V_AGORA);
                V_ANO := EXTRACT(YEAR FROM V_DATA);
                SELECT VELDA_MAT.SQ_REQUISICAO.NEXTVAL INTO V_NUMERO FROM DUAL;
                V_OBSERVACAO := 'Abastecimento EPTA - placa ' || G_PLACA;
                IF R.NUMERO_CUPOM IS NOT NULL THEN
                    V_OBSERVACAO := V_OBSERVACAO || ', cupom ' || R.NUMERO_CUPOM;
                END IF;
                INSERT INTO VELDA_MAT.REQUISICAO
                    (ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_EMPRESA, CODIGO_TIPO_MOVIMENTACAO,
                     DATA_REQUISICAO, DATA_CADASTRO, USUARIO, ORIGEM, ID_IMPORTACAO_DADOS_EPTA_ITEM, OBSERVACAO)
                VALUES (V_ANO, V_NUMERO, V_EMPRESA, V_TIPO, V_DATA, V_AGORA, SUBSTR(USER, 1, 30), 'EPTA',
                        R.ID_IMPORTACAO_DADOS_EPTA_ITEM, V_OBSERVACAO);
                INSERT INTO VELDA_MAT.REQUISICAO_ITEM
                    (ANO_REQUISICAO, NUMERO_REQUISICAO, SEQUENCIA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO,
                     VALOR_TOTAL, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_EQUIPAMENTO)
                VALUES (V_ANO, V_NUMERO, 1, G_MATERIAL, R.QUANTIDADE, R.VALOR_UNITARIO,
                        R.VALOR_TOTAL_ABASTECIMENTO, G_CONTA, G_OBJETO, G_VEICULO);
                UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM
                   SET ANO_REQUISICAO = V_ANO, NUMERO_REQUISICAO = V_NUMERO
                 WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = R.ID_IMPORTACAO_DADOS_EPTA_ITEM;
            END LOOP;
            UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET SITUACAO = 'R' WHERE ID_IMPORTACAO_DADOS_EPTA = V_ID;
        EXCEPTION
            WHEN OTHERS THEN
                ROLLBACK TO SAVEPOINT PROCESSAR_IMPORTACAO;
                RAISE;
        END;
    END;

    PROCEDURE DESFAZER_IMPORTACAO(P_ID_IMPORTACAO_DADOS_EPTA IN NUMBER) IS
        V_ID      NUMBER(10);
        V_EMPRESA NUMBER(3);
        V_QUANTAS NUMBER(10);
    BEGIN
        V_EMPRESA := TRAVA_IMPORTACAO(P_ID_IMPORTACAO_DADOS_EPTA);
        V_ID := P_ID_IMPORTACAO_DADOS_EPTA;
        SELECT COUNT(*) INTO V_QUANTAS
          FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM
         WHERE ID_IMPORTACAO_DADOS_EPTA = V_ID
           AND NUMERO_REQUISICAO IS NOT NULL
           AND NUMERO_REQUISICAO <> 0;
        IF V_QUANTAS = 0 THEN
            RECUSA('A importação EPTA ' || V_ID || ' não foi processada: não há requisições a desfazer.');
        END IF;

        SAVEPOINT DESFAZER_IMPORTACAO;
        BEGIN
            FOR R IN (SELECT ANO_REQUISICAO, NUMERO_REQUISICAO
                        FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM
                       WHERE ID_IMPORTACAO_DADOS_EPTA = V_ID
                         AND NUMERO_REQUISICAO IS NOT NULL
                         AND NUMERO_REQUISICAO <> 0) LOOP
                DELETE FROM VELDA_MAT.REQUISICAO_ITEM
                 WHERE (ANO_REQUISICAO = R.ANO_REQUISICAO OR (ANO_REQUISICAO IS NULL AND R.ANO_REQUISICAO IS NULL))
                   AND NUMERO_REQUISICAO = R.NUMERO_REQUISICAO;
                DELETE FROM VELDA_MAT.REQUISICAO
                 WHERE (ANO_REQUISICAO = R.ANO_REQUISICAO OR (ANO_REQUISICAO IS NULL AND R.ANO_REQUISICAO IS NULL))
                   AND NUMERO_REQUISICAO = R.NUMERO_REQUISICAO;
            END LOOP;
            UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM
               SET ANO_REQUISICAO = NULL, NUMERO_REQUISICAO = NULL
             WHERE ID_IMPORTACAO_DADOS_EPTA = V_ID
               AND NUMERO_REQUISICAO IS NOT NULL
               AND NUMERO_REQUISICAO <> 0;
            UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA SET SITUACAO = 'C' WHERE ID_IMPORTACAO_DADOS_EPTA = V_ID;
        EXCEPTION
            WHEN OTHERS THEN
                ROLLBACK TO SAVEPOINT DESFAZER_IMPORTACAO;
                RAISE;
        END;
    END;
END;
/
