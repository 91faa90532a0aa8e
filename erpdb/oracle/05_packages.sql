-- The ERP's routines and packages that the EPTA plug-in calls. Messages are the ones the user reads: they
-- reach the screens through VELDA.PKG_ERRO.MENSAGEM_ERRO unchanged. Errors of the ERP's own are raised with
-- codes -20001 (a refused operation) and -20002 (the accounting check, whose text starts with CTB_ONLINE).

-- ===================================================================== VELDA: session, company, restrictions
-- The connection's national-language settings: numbers with "." as the decimal separator and dates as the
-- plug-in writes them.
CREATE OR REPLACE PROCEDURE VELDA.SET_NLS_PARAMETERS AS
BEGIN
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ''.,''';
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_DATE_FORMAT = ''DD/MM/YYYY HH24:MI:SS''';
END;
/

CREATE OR REPLACE PACKAGE VELDA.PKG_VELDA AS
    -- The connection's current company; null when none was set.
    FUNCTION GET_EMPRESA RETURN NUMBER;
    PROCEDURE SET_EMPRESA(P_CODIGO_EMPRESA IN NUMBER);
    -- 1 when the current user may not insert, change or delete; 0 otherwise.
    FUNCTION GET_NO_INSERT RETURN NUMBER;
    FUNCTION GET_NO_UPDATE RETURN NUMBER;
    FUNCTION GET_NO_DELETE RETURN NUMBER;
    -- Any value other than 0 or null sets the restriction.
    PROCEDURE SET_RESTRICOES(P_NO_INSERT IN NUMBER, P_NO_UPDATE IN NUMBER, P_NO_DELETE IN NUMBER);
END;
/

CREATE OR REPLACE PACKAGE BODY VELDA.PKG_VELDA AS
    -- Package state lives with the session and goes when it ends.
    G_EMPRESA   NUMBER(3);
    G_NO_INSERT NUMBER(1) := 0;
    G_NO_UPDATE NUMBER(1) := 0;
    G_NO_DELETE NUMBER(1) := 0;

    FUNCTION FLAG(P_VALOR IN NUMBER) RETURN NUMBER IS
    BEGIN
        IF P_VALOR IS NOT NULL AND P_VALOR <> 0 THEN
            RETURN 1;
        END IF;
        RETURN 0;
    END;

    FUNCTION GET_EMPRESA RETURN NUMBER IS
    BEGIN
        RETURN G_EMPRESA;
    END;

    PROCEDURE SET_EMPRESA(P_CODIGO_EMPRESA IN NUMBER) IS
    BEGIN
        IF P_CODIGO_EMPRESA IS NOT NULL AND P_CODIGO_EMPRESA <> FLOOR(P_CODIGO_EMPRESA) THEN
            RAISE_APPLICATION_ERROR(-20001, 'Código de empresa inválido: ' || P_CODIGO_EMPRESA);
        END IF;
        G_EMPRESA := P_CODIGO_EMPRESA;
    END;

    FUNCTION GET_NO_INSERT RETURN NUMBER IS
    BEGIN
        RETURN G_NO_INSERT;
    END;

    FUNCTION GET_NO_UPDATE RETURN NUMBER IS
    BEGIN
        RETURN G_NO_UPDATE;
    END;

    FUNCTION GET_NO_DELETE RETURN NUMBER IS
    BEGIN
        RETURN G_NO_DELETE;
    END;

    PROCEDURE SET_RESTRICOES(P_NO_INSERT IN NUMBER, P_NO_UPDATE IN NUMBER, P_NO_DELETE IN NUMBER) IS
    BEGIN
        G_NO_INSERT := FLAG(P_NO_INSERT);
        G_NO_UPDATE := FLAG(P_NO_UPDATE);
        G_NO_DELETE := FLAG(P_NO_DELETE);
    END;
END;
/

-- ===================================================================== VELDA: the wording of errors
CREATE OR REPLACE PACKAGE VELDA.PKG_ERRO AS
    -- The text the user reads for an error of the database: the engine's own errors in Portuguese, the ERP's
    -- refusals as they were raised; any other text as it came.
    FUNCTION MENSAGEM_ERRO(P_TEXTO IN VARCHAR2) RETURN VARCHAR2;
END;
/

CREATE OR REPLACE PACKAGE BODY VELDA.PKG_ERRO AS
    C_OCUPADO CONSTANT VARCHAR2(200) :=
        'O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente novamente.';

    -- The text between the first P_ABRE after P_INICIO and the P_FECHA that follows it; null when absent.
    FUNCTION ENTRE(P_TEXTO IN VARCHAR2, P_INICIO IN VARCHAR2, P_ABRE IN VARCHAR2, P_FECHA IN VARCHAR2)
        RETURN VARCHAR2 IS
        V_POS   NUMBER(10);
        V_RESTO VARCHAR2(4000);
    BEGIN
        V_POS := INSTR(P_TEXTO, P_INICIO);
        IF V_POS = 0 THEN
            RETURN NULL;
        END IF;
        V_RESTO := SUBSTR(P_TEXTO, V_POS + LENGTH(P_INICIO));
        V_POS := INSTR(V_RESTO, P_ABRE);
        IF V_POS = 0 THEN
            RETURN NULL;
        END IF;
        V_RESTO := SUBSTR(V_RESTO, V_POS + LENGTH(P_ABRE));
        V_POS := INSTR(V_RESTO, P_FECHA);
        IF V_POS = 0 THEN
            RETURN NULL;
        END IF;
        RETURN SUBSTR(V_RESTO, 1, V_POS - 1);
    END;

    -- The part after the last dot of "SCHEMA"."TABLE"."COLUMN" or SCHEMA.NAME, without quotes.
    FUNCTION ULTIMO_NOME(P_NOME IN VARCHAR2) RETURN VARCHAR2 IS
        V_NOME VARCHAR2(400) := REPLACE(P_NOME, '"', '');
        V_POS  NUMBER(10);
    BEGIN
        LOOP
            V_POS := INSTR(V_NOME, '.');
            EXIT WHEN V_POS = 0;
            V_NOME := SUBSTR(V_NOME, V_POS + 1);
        END LOOP;
        RETURN V_NOME;
    END;

    -- The text without what a client puts before the server's message ("[driver][server]") and without the
    -- lines Oracle adds after it (the ORA-06512 call stack).
    FUNCTION SO_A_MENSAGEM(P_TEXTO IN VARCHAR2) RETURN VARCHAR2 IS
        V_TEXTO VARCHAR2(4000) := P_TEXTO;
        V_POS   NUMBER(10);
    BEGIN
        WHILE SUBSTR(V_TEXTO, 1, 1) = '[' AND INSTR(V_TEXTO, ']') > 0 LOOP
            V_TEXTO := SUBSTR(V_TEXTO, INSTR(V_TEXTO, ']') + 1);
        END LOOP;
        V_POS := INSTR(V_TEXTO, CHR(10) || 'ORA-06512');
        IF V_POS > 0 THEN
            V_TEXTO := SUBSTR(V_TEXTO, 1, V_POS - 1);
        END IF;
        RETURN V_TEXTO;
    END;

    -- A column of the ERP's tables (views left out) found by its name alone, for engines whose message names
    -- only the column: its table when exactly one table has it, with its width and whether it is required.
    PROCEDURE COLUNA_UNICA(P_COLUNA IN VARCHAR2, P_SO_OBRIGATORIAS IN NUMBER, P_TABELA OUT VARCHAR2,
                           P_LARGURA OUT NUMBER) IS
        V_QUANTAS NUMBER(10) := 0;
    BEGIN
        P_TABELA := NULL;
        P_LARGURA := NULL;
        FOR R IN (SELECT C.OWNER, C.TABLE_NAME, C.CHAR_LENGTH
                    FROM ALL_TAB_COLUMNS C
                   WHERE C.COLUMN_NAME = P_COLUNA
                     AND C.OWNER LIKE 'VELDA%'
                     AND (P_SO_OBRIGATORIAS = 0 OR C.NULLABLE = 'N')
                     AND NOT EXISTS (SELECT 1 FROM ALL_VIEWS V
                                      WHERE V.OWNER = C.OWNER AND V.VIEW_NAME = C.TABLE_NAME)) LOOP
            V_QUANTAS := V_QUANTAS + 1;
            IF V_QUANTAS = 1 THEN
                P_TABELA := R.OWNER || '.' || R.TABLE_NAME;
                P_LARGURA := R.CHAR_LENGTH;
            ELSE
                P_TABELA := NULL;
                IF P_LARGURA <> R.CHAR_LENGTH THEN
                    P_LARGURA := NULL;
                END IF;
            END IF;
        END LOOP;
    END;

    FUNCTION DUPLICADO(P_OWNER IN VARCHAR2, P_RESTRICAO IN VARCHAR2) RETURN VARCHAR2 IS
        V_COLUNAS VARCHAR2(4000);
        V_ULTIMA  VARCHAR2(128);
        V_TABELA  VARCHAR2(400);
    BEGIN
        FOR R IN (SELECT OWNER, TABLE_NAME, COLUMN_NAME
                    FROM ALL_CONS_COLUMNS
                   WHERE CONSTRAINT_NAME = P_RESTRICAO
                     AND (P_OWNER IS NULL OR OWNER = P_OWNER)
                     AND OWNER LIKE 'VELDA%'
                   ORDER BY OWNER, TABLE_NAME, POSITION) LOOP
            IF V_TABELA IS NOT NULL AND V_TABELA <> R.OWNER || '.' || R.TABLE_NAME THEN
                -- The name is used by more than one table (a server that names every primary key alike):
                -- no columns can be told.
                V_COLUNAS := NULL;
                V_ULTIMA := NULL;
                EXIT;
            END IF;
            V_TABELA := R.OWNER || '.' || R.TABLE_NAME;
            IF V_ULTIMA IS NOT NULL THEN
                V_COLUNAS := V_COLUNAS || CASE WHEN V_COLUNAS IS NULL THEN '' ELSE ', ' END || V_ULTIMA;
            END IF;
            V_ULTIMA := R.COLUMN_NAME;
        END LOOP;
        IF V_ULTIMA IS NULL THEN
            RETURN 'Registro duplicado: já existe um registro com a mesma chave. Informe outro valor.';
        END IF;
        IF V_COLUNAS IS NOT NULL THEN
            V_COLUNAS := V_COLUNAS || ' e ' || V_ULTIMA;
        ELSE
            V_COLUNAS := V_ULTIMA;
        END IF;
        RETURN 'Registro duplicado: já existe um registro com o mesmo valor em ' || V_COLUNAS || ' (' ||
               V_TABELA || '). Informe outro valor.';
    END;

    FUNCTION MUITO_GRANDE(P_COLUNA IN VARCHAR2, P_MAXIMO IN NUMBER) RETURN VARCHAR2 IS
    BEGIN
        IF P_MAXIMO IS NULL THEN
            RETURN 'Valor muito grande para a coluna ' || P_COLUNA || '.';
        END IF;
        RETURN 'Valor muito grande para a coluna ' || P_COLUNA || ' (máximo de ' || P_MAXIMO || ' caracteres).';
    END;

    FUNCTION OBRIGATORIO(P_COLUNA IN VARCHAR2, P_TABELA IN VARCHAR2) RETURN VARCHAR2 IS
    BEGIN
        IF P_TABELA IS NULL THEN
            RETURN 'O campo ' || P_COLUNA || ' é obrigatório e não foi informado.';
        END IF;
        RETURN 'O campo ' || P_COLUNA || ' é obrigatório e não foi informado (' || P_TABELA || ').';
    END;

    FUNCTION MENSAGEM_ERRO(P_TEXTO IN VARCHAR2) RETURN VARCHAR2 IS
        V_TEXTO   VARCHAR2(4000);
        V_NOME    VARCHAR2(400);
        V_TABELA  VARCHAR2(400);
        V_LARGURA NUMBER(10);
    BEGIN
        IF P_TEXTO IS NULL THEN
            RETURN NULL;
        END IF;
        V_TEXTO := SO_A_MENSAGEM(P_TEXTO);

        -- The ERP's own refusals: the message as raised, without its code.
        IF SUBSTR(V_TEXTO, 1, 5) = 'ORA-2' AND SUBSTR(V_TEXTO, 10, 2) = ': ' THEN
            RETURN SUBSTR(V_TEXTO, 12);
        END IF;

        -- ORA-00001: unique constraint (VELDA_FRO.UK_X) violated
        IF INSTR(V_TEXTO, 'ORA-00001') > 0 THEN
            V_NOME := ENTRE(V_TEXTO, 'ORA-00001', '(', ')');
            RETURN DUPLICADO(SUBSTR(V_NOME, 1, INSTR(V_NOME, '.') - 1), ULTIMO_NOME(V_NOME));
        END IF;
        -- MariaDB: Duplicate entry '001' for key 'UK_X'
        IF INSTR(V_TEXTO, 'Duplicate entry') > 0 THEN
            RETURN DUPLICADO(NULL, ENTRE(V_TEXTO, 'for key', '''', ''''));
        END IF;

        IF INSTR(V_TEXTO, 'ORA-02291') > 0 OR INSTR(V_TEXTO, 'ORA-02292') > 0
           OR INSTR(V_TEXTO, 'a foreign key constraint fails') > 0 THEN
            RETURN 'Operação não permitida: o registro faz referência a um cadastro que não existe, ' ||
                   'ou possui registros dependentes e não pode ser excluído.';
        END IF;

        -- ORA-12899: value too large for column "S"."T"."C" (actual: 9, maximum: 8)
        IF INSTR(V_TEXTO, 'ORA-12899') > 0 THEN
            RETURN MUITO_GRANDE(ULTIMO_NOME(ENTRE(V_TEXTO, 'for column', ' ', ' (')),
                                ENTRE(V_TEXTO, 'maximum:', ' ', ')'));
        END IF;
        -- MariaDB: Data too long for column 'C' at row 1
        IF INSTR(V_TEXTO, 'Data too long for column') > 0 THEN
            V_NOME := ENTRE(V_TEXTO, 'for column', '''', '''');
            COLUNA_UNICA(V_NOME, 0, V_TABELA, V_LARGURA);
            RETURN MUITO_GRANDE(V_NOME, V_LARGURA);
        END IF;

        -- ORA-01400: cannot insert NULL into ("S"."T"."C")
        IF INSTR(V_TEXTO, 'ORA-01400') > 0 OR INSTR(V_TEXTO, 'ORA-01407') > 0 THEN
            V_NOME := REPLACE(ENTRE(V_TEXTO, 'NULL', '(', ')'), '"', '');
            RETURN OBRIGATORIO(ULTIMO_NOME(V_NOME),
                               SUBSTR(V_NOME, 1, LENGTH(V_NOME) - LENGTH(ULTIMO_NOME(V_NOME)) - 1));
        END IF;
        -- MariaDB: Column 'C' cannot be null; Field 'C' doesn't have a default value (left out of an insert)
        IF INSTR(V_TEXTO, 'cannot be null') > 0 OR INSTR(V_TEXTO, 'have a default value') > 0 THEN
            V_NOME := ENTRE(V_TEXTO, ' ', '''', '''');
            COLUNA_UNICA(V_NOME, 1, V_TABELA, V_LARGURA);
            RETURN OBRIGATORIO(V_NOME, V_TABELA);
        END IF;

        IF INSTR(V_TEXTO, 'ORA-01653') > 0 OR INSTR(V_TEXTO, 'ORA-01654') > 0 OR INSTR(V_TEXTO, 'ORA-01688') > 0
           OR INSTR(V_TEXTO, 'is full') > 0 THEN
            RETURN 'Não há espaço para gravar no banco de dados: o disco está cheio, ou o banco de dados ' ||
                   'chegou ao tamanho máximo. Libere espaço e tente novamente.';
        END IF;

        IF INSTR(V_TEXTO, 'ORA-00054') > 0 OR INSTR(V_TEXTO, 'ORA-30006') > 0 OR INSTR(V_TEXTO, 'ORA-00060') > 0
           OR INSTR(V_TEXTO, 'Lock wait timeout exceeded') > 0 OR INSTR(V_TEXTO, 'Deadlock found') > 0 THEN
            RETURN C_OCUPADO;
        END IF;

        -- MariaDB's refusals raised by the ERP's routines arrive without Oracle's code.
        RETURN V_TEXTO;
    END;
END;
/

-- ===================================================================== VELDA_FIS: accounts and accounting
CREATE OR REPLACE PACKAGE VELDA_FIS.PKG_CONTA_CONTABIL AS
    -- 1 when some account names P_CODIGO_CONTA_CONTABIL as its parent (a synthetic account), 0 otherwise.
    FUNCTION POSSUI_FILHOS(P_CODIGO_CONTA_CONTABIL IN NUMBER) RETURN NUMBER;
END;
/

CREATE OR REPLACE PACKAGE BODY VELDA_FIS.PKG_CONTA_CONTABIL AS
    FUNCTION POSSUI_FILHOS(P_CODIGO_CONTA_CONTABIL IN NUMBER) RETURN NUMBER IS
        V_QUANTAS NUMBER(10);
    BEGIN
        IF P_CODIGO_CONTA_CONTABIL IS NULL THEN
            RETURN 0;
        END IF;
        IF P_CODIGO_CONTA_CONTABIL <> FLOOR(P_CODIGO_CONTA_CONTABIL) THEN
            RAISE_APPLICATION_ERROR(-20001, 'Código de conta contábil inválido: ' || P_CODIGO_CONTA_CONTABIL);
        END IF;
        SELECT COUNT(*) INTO V_QUANTAS
          FROM VELDA_FIS.CONTA_CONTABIL
         WHERE CODIGO_CONTA_PAI = P_CODIGO_CONTA_CONTABIL;
        IF V_QUANTAS > 0 THEN
            RETURN 1;
        END IF;
        RETURN 0;
    END;
END;
/

CREATE OR REPLACE PACKAGE VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL AS
    -- Writes the inconsistencies recorded in this session into VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO.
    PROCEDURE GRAVA_INCONSISTENCIA;
    -- Forgets the inconsistencies recorded in this session.
    PROCEDURE ZERA_INCONSISTENCIA;
    -- Records one inconsistency in the session (the accounting check does, before it fails).
    PROCEDURE REGISTRA_INCONSISTENCIA(P_CODIGO_EMPRESA IN NUMBER, P_DATA IN DATE, P_CHAVE IN NUMBER,
                                      P_ESPECIE IN VARCHAR2, P_DOCUMENTO IN VARCHAR2,
                                      P_DESCRICAO_ERRO IN VARCHAR2);
END;
/

CREATE OR REPLACE PACKAGE BODY VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL AS
    -- The session's inconsistencies, one record each, fields separated by CHR(31) and records ended by
    -- CHR(30): package state outlives the failing statement that records it (a table's rows would be taken
    -- back with it), and a text is the one kind of state every engine the ERP runs on keeps alike.
    G_REGISTROS CLOB;

    C_CAMPO    CONSTANT VARCHAR2(1) := CHR(31);
    C_REGISTRO CONSTANT VARCHAR2(1) := CHR(30);
    C_FORMATO  CONSTANT VARCHAR2(30) := 'YYYY-MM-DD HH24:MI:SS';

    -- The next field of P_RESTO, which loses it.
    FUNCTION PROXIMO_CAMPO(P_RESTO IN OUT VARCHAR2) RETURN VARCHAR2 IS
        V_POS   NUMBER(10) := INSTR(P_RESTO, C_CAMPO);
        V_CAMPO VARCHAR2(4000);
    BEGIN
        IF V_POS = 0 THEN
            V_CAMPO := P_RESTO;
            P_RESTO := NULL;
        ELSE
            V_CAMPO := SUBSTR(P_RESTO, 1, V_POS - 1);
            P_RESTO := SUBSTR(P_RESTO, V_POS + 1);
        END IF;
        IF LENGTH(V_CAMPO) = 0 THEN
            RETURN NULL;
        END IF;
        RETURN V_CAMPO;
    END;

    PROCEDURE REGISTRA_INCONSISTENCIA(P_CODIGO_EMPRESA IN NUMBER, P_DATA IN DATE, P_CHAVE IN NUMBER,
                                      P_ESPECIE IN VARCHAR2, P_DOCUMENTO IN VARCHAR2,
                                      P_DESCRICAO_ERRO IN VARCHAR2) IS
    BEGIN
        G_REGISTROS := G_REGISTROS || P_CODIGO_EMPRESA || C_CAMPO || TO_CHAR(P_DATA, C_FORMATO) || C_CAMPO ||
                       P_CHAVE || C_CAMPO || SUBSTR(P_ESPECIE, 1, 30) || C_CAMPO ||
                       SUBSTR(P_DOCUMENTO, 1, 30) || C_CAMPO || REPLACE(P_DESCRICAO_ERRO, C_REGISTRO, ' ') ||
                       C_REGISTRO;
    END;

    PROCEDURE GRAVA_INCONSISTENCIA IS
        V_POS      NUMBER(10);
        V_RESTO    VARCHAR2(4000);
        V_EMPRESA  VARCHAR2(40);
        V_DATA     VARCHAR2(40);
        V_CHAVE    VARCHAR2(40);
        V_ESPECIE  VARCHAR2(30);
        V_DOCUMENTO VARCHAR2(30);
        V_TODOS    CLOB := G_REGISTROS;
    BEGIN
        SAVEPOINT GRAVA_INCONSISTENCIA;
        LOOP
            V_POS := INSTR(V_TODOS, C_REGISTRO);
            EXIT WHEN V_POS IS NULL OR V_POS = 0;
            V_RESTO := SUBSTR(V_TODOS, 1, V_POS - 1);
            V_TODOS := SUBSTR(V_TODOS, V_POS + 1);
            V_EMPRESA := PROXIMO_CAMPO(V_RESTO);
            V_DATA := PROXIMO_CAMPO(V_RESTO);
            V_CHAVE := PROXIMO_CAMPO(V_RESTO);
            V_ESPECIE := PROXIMO_CAMPO(V_RESTO);
            V_DOCUMENTO := PROXIMO_CAMPO(V_RESTO);
            INSERT INTO VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO
                (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
            VALUES (V_EMPRESA, TO_DATE(V_DATA, 'YYYY-MM-DD HH24:MI:SS'), V_CHAVE, V_ESPECIE, V_DOCUMENTO,
                    V_RESTO);
        END LOOP;
    EXCEPTION
        WHEN OTHERS THEN
            ROLLBACK TO SAVEPOINT GRAVA_INCONSISTENCIA;
            RAISE;
    END;

    PROCEDURE ZERA_INCONSISTENCIA IS
    BEGIN
        G_REGISTROS := NULL;
    END;
END;
/

CREATE OR REPLACE PACKAGE VELDA_FIS.PKG_CONTABILIZACAO AS
    -- Posts P_VALOR to a leaf account of the company (or of the company it is a branch of). When the check
    -- finds anything wrong, nothing is posted: every problem is recorded in the session
    -- (PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA writes them) and the call fails with a text that starts
    -- with CTB_ONLINE.
    PROCEDURE CONTABILIZAR(P_CODIGO_EMPRESA IN NUMBER, P_ESPECIE IN VARCHAR2, P_DOCUMENTO IN VARCHAR2,
                           P_CODIGO_CONTA_CONTABIL IN NUMBER, P_CODIGO_OBJETO_CUSTO IN NUMBER,
                           P_VALOR IN NUMBER);
END;
/

CREATE OR REPLACE PACKAGE BODY VELDA_FIS.PKG_CONTABILIZACAO AS
    -- The posting being checked, whose problems are recorded as they are found.
    G_EMPRESA   NUMBER(3);
    G_DATA      DATE;
    G_CONTA     NUMBER(10);
    G_ESPECIE   VARCHAR2(4000);
    G_DOCUMENTO VARCHAR2(4000);
    G_PROBLEMAS NUMBER(10);

    PROCEDURE PROBLEMA(P_DESCRICAO IN VARCHAR2) IS
    BEGIN
        G_PROBLEMAS := G_PROBLEMAS + 1;
        VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(G_EMPRESA, G_DATA, G_CONTA, G_ESPECIE,
                                                                      G_DOCUMENTO, P_DESCRICAO);
    END;

    PROCEDURE CONTABILIZAR(P_CODIGO_EMPRESA IN NUMBER, P_ESPECIE IN VARCHAR2, P_DOCUMENTO IN VARCHAR2,
                           P_CODIGO_CONTA_CONTABIL IN NUMBER, P_CODIGO_OBJETO_CUSTO IN NUMBER,
                           P_VALOR IN NUMBER) IS
        V_AGORA       DATE := SYSDATE;
        V_QUANTAS     NUMBER(10);
        V_CONTA       VARCHAR2(20);
        V_ATIVA       NUMBER(1);
        V_CENTRO      NUMBER(1);
        V_DA_EMPRESA  NUMBER(10);
        V_FILHAS      NUMBER(10);
        V_OBJETO      NUMBER(10);
        V_ATIVO       NUMBER(1);
        V_ID          NUMBER(10);
    BEGIN
        G_EMPRESA := P_CODIGO_EMPRESA;
        G_DATA := V_AGORA;
        G_CONTA := P_CODIGO_CONTA_CONTABIL;
        G_ESPECIE := P_ESPECIE;
        G_DOCUMENTO := P_DOCUMENTO;
        G_PROBLEMAS := 0;
        -- A cost object of 0 is none.
        IF P_CODIGO_OBJETO_CUSTO IS NOT NULL AND P_CODIGO_OBJETO_CUSTO <> 0 THEN
            V_OBJETO := P_CODIGO_OBJETO_CUSTO;
        END IF;

        IF P_CODIGO_EMPRESA IS NULL THEN
            PROBLEMA('Empresa do lançamento não informada.');
        ELSE
            SELECT COUNT(*) INTO V_QUANTAS FROM VELDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = P_CODIGO_EMPRESA;
            IF V_QUANTAS = 0 THEN
                PROBLEMA('Empresa ' || P_CODIGO_EMPRESA || ' não cadastrada.');
            END IF;
        END IF;

        IF P_CODIGO_CONTA_CONTABIL IS NULL THEN
            PROBLEMA('Conta contábil do lançamento não informada.');
        ELSE
            -- The account must be a leaf of the company's chart (or of the company it is a branch of), active,
            -- and carry a cost object when it asks for one.
            BEGIN
                SELECT C.CONTA, C.ATIVA, C.POSSUI_CENTRO_CUSTO,
                       CASE WHEN C.CODIGO_EMPRESA = P_CODIGO_EMPRESA
                                 OR EXISTS (SELECT 1 FROM VELDA_FIS.FILIAL F
                                             WHERE F.CODIGO_EMPRESA = C.CODIGO_EMPRESA
                                               AND F.CODIGO_EMPRESA_FILIAL = P_CODIGO_EMPRESA)
                            THEN 1 ELSE 0 END,
                       (SELECT COUNT(*) FROM VELDA_FIS.CONTA_CONTABIL H
                         WHERE H.CODIGO_CONTA_PAI = C.CODIGO_CONTA_CONTABIL)
                  INTO V_CONTA, V_ATIVA, V_CENTRO, V_DA_EMPRESA, V_FILHAS
                  FROM VELDA_FIS.CONTA_CONTABIL C
                 WHERE C.CODIGO_CONTA_CONTABIL = P_CODIGO_CONTA_CONTABIL;
                IF V_ATIVA <> 1 THEN
                    PROBLEMA('Conta contábil ' || V_CONTA || ' está inativa.');
                END IF;
                IF V_DA_EMPRESA = 0 THEN
                    PROBLEMA('Conta contábil ' || V_CONTA || ' não pertence à empresa ' || P_CODIGO_EMPRESA || '.');
                END IF;
                IF V_FILHAS > 0 THEN
                    PROBLEMA('Conta contábil ' || V_CONTA ||
                             ' é sintética (possui contas filhas) e não recebe lançamentos.');
                END IF;
                IF V_CENTRO = 1 AND V_OBJETO IS NULL THEN
                    PROBLEMA('Conta contábil ' || V_CONTA || ' exige objeto de custo.');
                END IF;
            EXCEPTION
                WHEN NO_DATA_FOUND THEN
                    PROBLEMA('Conta contábil ' || P_CODIGO_CONTA_CONTABIL || ' não cadastrada.');
            END;
        END IF;

        IF V_OBJETO IS NOT NULL THEN
            BEGIN
                SELECT ATIVO INTO V_ATIVO FROM VELDA_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = V_OBJETO;
                IF V_ATIVO <> 1 THEN
                    PROBLEMA('Objeto de custo ' || V_OBJETO || ' está inativo.');
                END IF;
            EXCEPTION
                WHEN NO_DATA_FOUND THEN
                    PROBLEMA('Objeto de custo ' || V_OBJETO || ' não cadastrado.');
            END;
        END IF;

        IF P_VALOR IS NULL OR NOT P_VALOR > 0 THEN
            PROBLEMA('Valor do lançamento deve ser maior que zero.');
        END IF;

        IF G_PROBLEMAS > 0 THEN
            RAISE_APPLICATION_ERROR(-20002, 'CTB_ONLINE - Contabilização on-line não realizada: ' || G_PROBLEMAS ||
                                    ' inconsistência(s) no documento ' || P_DOCUMENTO || ' (' || P_ESPECIE ||
                                    ').');
        END IF;

        SELECT VELDA_FIS.SQ_LANCAMENTO_CONTABIL.NEXTVAL INTO V_ID FROM DUAL;
        INSERT INTO VELDA_FIS.LANCAMENTO_CONTABIL
            (ID_LANCAMENTO_CONTABIL, CODIGO_EMPRESA, DATA, ESPECIE, DOCUMENTO, CODIGO_CONTA_CONTABIL,
             CODIGO_OBJETO_CUSTO, VALOR, USUARIO)
        VALUES (V_ID, P_CODIGO_EMPRESA, V_AGORA, P_ESPECIE, P_DOCUMENTO, P_CODIGO_CONTA_CONTABIL, V_OBJETO,
                P_VALOR, SUBSTR(USER, 1, 30));
    END;
END;
/
