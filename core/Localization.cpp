/*
 * Holds the program's base-language texts and the one language manager built from them.
 * baseConstants maps message constant names to the Portuguese texts the manager starts from, and
 * ConstantText looks a name up through that same manager. basePlatformTexts builds a lookup from
 * "context|English source" to Portuguese for the contexts "Platform", "db", "mail" and "rtf". The
 * file-dialog helpers translate their Portuguese source texts in the "files" context and build the
 * filter string of a file dialog. Languages creates the manager on its first call, so any code can
 * ask for a text at any point of start-up without an order of set-up to respect.
 */
#include "core/Localization.h"

#include "platform/i18n/LanguageManager.h"

#include <QCoreApplication>

// The table is a function-local static, built once on the first call and returned by reference, so
// it stays valid until the program ends. Names are eleven characters wide, with short ones padded
// with '_' (TXTCEP_____, TXTCONDIC_E), so a lookup must use the padded form. Leading and trailing
// spaces are part of the stored text: " registros foram adicionados em" brings its own space
// before it.
const QHash<QString, QString>& baseConstants()
{
    // Column captions (TXTCANDNOME, TXTCANDSITU, TXTVAGAABEM, ...) name result columns of the
    // consultations too, so they stay plain identifiers.
    static const QHash<QString, QString> table{
        {QStringLiteral("ERRADICIREG"), QStringLiteral("Erro ao inserir registro em ")},
        {QStringLiteral("ERRARQMODEL"), QStringLiteral("Arquivo Modelo não encontrado ou Diretório destino não existe! Verifique! ")},
        {QStringLiteral("ERRATUALIBD"), QStringLiteral(" erro(s) ocorreu(ram) ao tentar atualizar a BD do sistema. Avise o suporte!")},
        {QStringLiteral("ERRCARCAMPO"), QStringLiteral("Ocorreu um erro ao carregar o campo . Avise o suporte!")},
        {QStringLiteral("ERRCONSDADO"), QStringLiteral("Ocorreu erro ao tentar consultar dados. erro:")},
        {QStringLiteral("ERRDTINVALI"), QStringLiteral("Período de datas inválidas")},
        {QStringLiteral("ERRDTINVERT"), QStringLiteral("Data Final deve ser maior que a Data Inicial")},
        {QStringLiteral("ERREXCLUREG"), QStringLiteral("Erro ao deletar conteudo de")},
        {QStringLiteral("ERRGRAVDADO"), QStringLiteral("Ocorreu um erro . Avise o suporte!")},
        {QStringLiteral("ERRGRAVINFD"), QStringLiteral("Erro ao gravar Informacoes Dinamicas para o Candidato. avise o suporte!")},
        {QStringLiteral("ERROPERCOMO"), QStringLiteral("Não pode ser usado a Operação Como com campos que não sejam de conteúdo texto.")},
        {QStringLiteral("ERRSELECREG"), QStringLiteral("Erro ao selecionar conteudo de")},
        {QStringLiteral("MSGADICSUCE"), QStringLiteral(" registros foram adicionados em")},
        {QStringLiteral("MSGARQNLOCA"), QStringLiteral("Arquivo não encontrado!")},
        {QStringLiteral("MSGCMPCONDI"), QStringLiteral("É necessário informar um valor para a Condição!")},
        {QStringLiteral("MSGCMPDTADM"), QStringLiteral("É necessário preencher o campo Data Admissão!")},
        {QStringLiteral("MSGCMPDTAVA"), QStringLiteral("É necessário preencher o campo Data da Avaliação!")},
        {QStringLiteral("MSGCMPEMPRE"), QStringLiteral("É necessário preencher o campo Empresa!")},
        {QStringLiteral("MSGCMPENTID"), QStringLiteral("É necessário preencher o campo Entdidade!")},
        {QStringLiteral("MSGCMPGRTIP"), QStringLiteral("É necessário preencher o campo Grau/Tipo!")},
        {QStringLiteral("MSGCMPOPERA"), QStringLiteral("É necessário informar a Condição!")},
        {QStringLiteral("MSGCMPSITUA"), QStringLiteral("É necessário preencher o campo Situação!")},
        {QStringLiteral("MSGCMPTPAVA"), QStringLiteral("É necessário preencher o campo Tipo da Avaliação!")},
        {QStringLiteral("MSGCONFEXCL"), QStringLiteral("Confirma a exclusão deste registro?")},
        {QStringLiteral("MSGCONFEXCV"), QStringLiteral("Confrma a exclusão dos curriculos?")},
        {QStringLiteral("MSGCONFGRAV"), QStringLiteral("Confirma a gravação dos dados?")},
        {QStringLiteral("MSGCONFVVAG"), QStringLiteral("Deseja vincular todos os candidatos do resultado à vaga? Clique Sim para Todos, Não apenas para o selecionado ou Cancelar para nenhum")},
        {QStringLiteral("MSGCPFINVAL"), QStringLiteral("CPF informado não é valido!")},
        {QStringLiteral("MSGINFPERIO"), QStringLiteral("Informe um período")},
        {QStringLiteral("MSGRAVALTER"), QStringLiteral("Deseja salvar as alterações")},
        {QStringLiteral("MSGSCRPTSUC"), QStringLiteral("Script de atualização do BD executado com sucesso !")},
        {QStringLiteral("MSGSEMEXCCV"), QStringLiteral("Não ha curriculos para serem excluídos")},
        {QStringLiteral("MSGVINCSUCE"), QStringLiteral(" candidatos foram vinculados à vaga selecionada.")},
        {QStringLiteral("TXTARQMODTE"), QStringLiteral("Arquivo Modelo do teste:")},
        {QStringLiteral("TXTBAIRRO__"), QStringLiteral("Bairro")},
        {QStringLiteral("TXTCANDNOME"), QStringLiteral("Candidato")},
        {QStringLiteral("TXTCANDSITU"), QStringLiteral("Situacao_Candidato")},
        {QStringLiteral("TXTCATEGCNH"), QStringLiteral("Categ_CNH")},
        {QStringLiteral("TXTCEP_____"), QStringLiteral("CEP")},
        {QStringLiteral("TXTCIDADE__"), QStringLiteral("Cidade")},
        {QStringLiteral("TXTCOMPETEN"), QStringLiteral("Competencias")},
        {QStringLiteral("TXTCONDICAO"), QStringLiteral("Condição")},
        {QStringLiteral("TXTCONDICOU"), QStringLiteral("OU")},
        {QStringLiteral("TXTCONDIC_E"), QStringLiteral("E")},
        {QStringLiteral("TXTCPF_____"), QStringLiteral("CPF")},
        {QStringLiteral("TXTDDD1____"), QStringLiteral("DDD_1")},
        {QStringLiteral("TXTDDD2____"), QStringLiteral("DDD_2")},
        {QStringLiteral("TXTDESCRICA"), QStringLiteral("Descrição")},
        {QStringLiteral("TXTDTNASCIM"), QStringLiteral("Data_Nasc")},
        {QStringLiteral("TXTEDCERTIF"), QStringLiteral("Certificação")},
        {QStringLiteral("TXTEDCURSOS"), QStringLiteral("Cursos")},
        {QStringLiteral("TXTEDCURTEC"), QStringLiteral("Curso Técnico")},
        {QStringLiteral("TXTEDGRADUA"), QStringLiteral("Graduação")},
        {QStringLiteral("TXTEDPRIGRA"), QStringLiteral("Primeiro Grau")},
        {QStringLiteral("TXTEDPSGRAD"), QStringLiteral("Pós-Graduação")},
        {QStringLiteral("TXTEDSEGGRA"), QStringLiteral("Segundo Grau")},
        {QStringLiteral("TXTEMAIL___"), QStringLiteral("Email")},
        {QStringLiteral("TXTEMPNOMFA"), QStringLiteral("NomeFantasia")},
        {QStringLiteral("TXTEMPSEGMT"), QStringLiteral("Segmento")},
        {QStringLiteral("TXTENDERECO"), QStringLiteral("Endereco")},
        {QStringLiteral("TXTESCSEPAR"), QStringLiteral("Separado Jud.")},
        {QStringLiteral("TXTESCVCASA"), QStringLiteral("Casado")},
        {QStringLiteral("TXTESCVCOMP"), QStringLiteral("Companheiro")},
        {QStringLiteral("TXTESCVDIVC"), QStringLiteral("Divorciado")},
        {QStringLiteral("TXTESCVIUVO"), QStringLiteral("Viúvo")},
        {QStringLiteral("TXTESCVSOLT"), QStringLiteral("Solteiro")},
        {QStringLiteral("TXTESTADO__"), QStringLiteral("UF")},
        {QStringLiteral("TXTESTCIVIL"), QStringLiteral("Est_Civil")},
        {QStringLiteral("TXTFONE1___"), QStringLiteral("Fone_1")},
        {QStringLiteral("TXTFONE2___"), QStringLiteral("Fone_2")},
        {QStringLiteral("TXTINFCOMPL"), QStringLiteral("Inf_Complement")},
        {QStringLiteral("TXTLOCALREG"), QStringLiteral("Localize o registro")},
        {QStringLiteral("TXTLSTARPRE"), QStringLiteral("Lista das áreas pretendidas")},
        {QStringLiteral("TXTLSTBAIRO"), QStringLiteral("Lista dos Bairros")},
        {QStringLiteral("TXTLSTCORES"), QStringLiteral("Lista de Cores")},
        {QStringLiteral("TXTLSTCURSO"), QStringLiteral("Lista de Cursos")},
        {QStringLiteral("TXTLSTFRECB"), QStringLiteral("Lista de Formas de Recebimentos")},
        {QStringLiteral("TXTLSTGIDIN"), QStringLiteral("Lista de Grupos Inf Dinamicas")},
        {QStringLiteral("TXTLSTINDIC"), QStringLiteral("Lista de Indicadores de Candidatos")},
        {QStringLiteral("TXTLSTSEGMT"), QStringLiteral("Lista de Segmentos")},
        {QStringLiteral("TXTLSTSTPRS"), QStringLiteral("Lista de Situações do Candidato no Processo Seletivo")},
        {QStringLiteral("TXTLSTSTVAG"), QStringLiteral("Lista de Situações da Vaga")},
        {QStringLiteral("TXTLSTTPANU"), QStringLiteral("Lista de Tipos de Anúncios")},
        {QStringLiteral("TXTLSTTPVAG"), QStringLiteral("Lista de Tipos de Vaga")},
        {QStringLiteral("TXTMESCTEST"), QStringLiteral("Mesclar modelo de teste")},
        {QStringLiteral("TXTNOMCAMPO"), QStringLiteral("Nome do Campo:")},
        {QStringLiteral("TXTNOME____"), QStringLiteral("Nome")},
        {QStringLiteral("TXTRECADO__"), QStringLiteral("Recado")},
        {QStringLiteral("TXTFILTAPLI"), QStringLiteral("Filtros aplicados:")},
        {QStringLiteral("TXTRELCVFIL"), QStringLiteral("Relação dos currículos filtrados")},
        {QStringLiteral("TXTSEXO____"), QStringLiteral("Sexo")},
        {QStringLiteral("TXTSITUACAO"), QStringLiteral("Situacao")},
        {QStringLiteral("TXTTIPOVAGA"), QStringLiteral("TipoVaga")},
        {QStringLiteral("TXTTODAS___"), QStringLiteral("Todas")},
        {QStringLiteral("TXTVAGAABEM"), QStringLiteral("AbertoEm")},
        {QStringLiteral("TXTVAGA____"), QStringLiteral("Vaga")},
        {QStringLiteral("TXTVALCAMPO"), QStringLiteral("Valor:")},
    };
    // A reference to the static is returned rather than a copy, so the manager and any other
    // caller share the one table.
    return table;
}

// A new hash is built and returned by value on each call, unlike baseConstants. Each key is the
// context, a '|' and the English source, so "db" with "integer" becomes the key "db|integer" with
// the value "um número inteiro". The same English text in two contexts makes two keys; rtf's "a
// date" and db's "date" do not collide. A key listed twice keeps its last row, because
// QHash::insert replaces the value.
QHash<QString, QString> basePlatformTexts()
{
    // The fields are plain C string literals, so the row table below is a static array that builds
    // no Qt object until the loop converts it.
    struct Row {
        const char* context;
        const char* english;
        const char* portuguese;
    };
    // The English text must match, character for character, the source text its library passes for
    // translation, including punctuation, quotes and %n markers, because the lookup is by exact
    // key. A Portuguese text may use the markers in another order: the '%1' ... %2 ... '%3'
    // message puts %3 before %2, which works because arg() fills markers by number, not by
    // position.
    static const Row rows[] = {
        {"Platform", "Unexpected error.", "Erro inesperado."},
        {"Platform", "it is a folder, not a file", "é uma pasta, não um arquivo"},
        {"Platform", "its folder does not exist", "a pasta dele não existe"},
        {"Platform", "the file does not exist", "o arquivo não existe"},
        {"Platform", "no permission to use it", "sem permissão para usá-lo"},
        {"Platform", "the disk is full", "o disco está cheio"},
        {"Platform", "The file is not a document that can be opened: %1", "O arquivo não é um documento que possa ser aberto: %1"},
        {"Platform", "Save as PDF", "Salvar como PDF"},
        {"Platform", "PDF documents (*.pdf)", "Documentos PDF (*.pdf)"},
        {"Platform", "The file %1 could not be written.", "Não foi possível gravar o arquivo %1."},
        {"db", "Field '%1' must have a value", "O campo '%1' deve ser preenchido."},
        {"db", "Field '%1' cannot be modified", "O campo '%1' não pode ser alterado."},
        {"db", "'%1' is not a valid %2 value for field '%3'", "'%1' não é válido para o campo '%3': informe %2."},
        {"db", "integer", "um número inteiro"},
        // The POP3 client's status texts, in the mail link's status bar.
        {"mail", "Connecting to %1.", "Conectando a %1."},
        {"mail", "Connected.", "Conectado."},
        {"mail", "Retrieving message %1.", "Recebendo a mensagem %1."},
        {"mail", "Disconnecting.", "Desconectando."},
        {"mail", "Disconnected.", "Desconectado."},
        {"db", "A record with this value already exists, and it must be unique. Change the value and save again.",
         "Já existe um registro com este valor, e ele não pode se repetir. Altere o valor e grave de novo."},
        {"db", "This record is in use by other records, so it cannot be deleted and its code cannot change. Remove or change those records first.",
         "Este registro é usado por outros registros: não pode ser apagado nem ter o código alterado. Remova ou altere esses registros antes."},
        {"db", "The value chosen no longer exists where it comes from (another operator may have deleted it). Choose another and save again.",
         "O valor escolhido não existe mais na sua origem (outro operador pode tê-lo apagado). Escolha outro e grave de novo."},
        {"db", "Another operator is changing this same record right now. Wait a moment and save again; your changes are still on the screen.",
         "Outro operador está alterando este mesmo registro agora. Espere um instante e grave de novo; suas alterações continuam na tela."},
        {"db", "The record was changed by another operator after you read it.",
         "O registro foi alterado por outro operador depois que você o leu."},
        {"db", "The record was deleted by another operator after you read it.",
         "O registro foi excluído por outro operador depois que você o leu."},
        {"db", "A text is longer than its field holds. Shorten it and save again.",
         "Um texto é mais longo do que o campo aceita. Encurte-o e grave de novo."},
        {"db", "A number is too large for its field. Check the value and save again.",
         "Um número é grande demais para o seu campo. Confira o valor e grave de novo."},
        {"db", "A value is not valid for its field. Check it and save again.", "Um valor não é válido para o seu campo. Confira-o e grave de novo."},
        {"db", "\"%1\" is not valid for its field. Check it and save again.", "\"%1\" não é válido para o seu campo. Confira-o e grave de novo."},
        {"db", "The field %1 must be filled in.", "O campo %1 precisa ser preenchido."},
        {"db", "A value is not accepted by the database's rules. Check the values and save again.",
         "Um valor não é aceito pelas regras do banco de dados. Confira os valores e grave de novo."},
        {"db", "Your database user has no permission for this. Ask the administrator.",
         "Seu usuário do banco de dados não tem permissão para isto. Fale com o administrador."},
        {"db", "The database is read-only: nothing can be saved now.", "O banco de dados está somente para leitura: nada pode ser gravado agora."},
        {"db", "The database could not read or write its file (the disk may be full or failing). Tell the person who looks after the computer.",
         "O banco de dados não conseguiu ler ou gravar o seu arquivo (o disco pode estar cheio ou com defeito). Avise quem cuida do computador."},
        {"db", "The connection to the database was lost. Check the network or the server and try again.",
         "A conexão com o banco de dados caiu. Verifique a rede ou o servidor e tente de novo."},
        {"db", "floating point", "um número"},
        {"db", "date", "uma data"},
        {"db", "Cannot perform this operation on an empty dataset", "Não há registro para esta operação."},
        {"db", "Record not found", "Registro não encontrado."},
        {"db", "Save the main record before changing the records that belong to it",
         "Grave o registro principal antes de alterar os registros que pertencem a ele."},
        // The merge engine's errors, shown to the operator by the merge dialog.
        {"rtf", "Template error in %1: %2", "Erro no modelo em %1: %2"},
        {"rtf", "paragraph %1", "parágrafo %1"},
        {"rtf", "%1 of paragraph %2 has a second «ELSE»", "%1 do parágrafo %2 tem um segundo «ELSE»"},
        {"rtf", "%1 of paragraph %2 must be closed by %3 first", "%1 do parágrafo %2 precisa ser fechado antes por %3"},
        {"rtf", "%1 takes nothing after it", "%1 não aceita nada depois dele"},
        {"rtf", "ENDSCAN takes nothing or the dataset letter of its SCAN", "ENDSCAN aceita somente a letra do conjunto de dados do seu SCAN, ou nada"},
        {"rtf", "IF needs a condition, such as «IF B:SFUMANTE = \"S\"»", "IF precisa de uma condição, como «IF B:SFUMANTE = \"S\"»"},
        {"rtf", "SCAN needs one dataset letter, A to I", "SCAN precisa da letra de um conjunto de dados, de A a I"},
        {"rtf", "The result file \"%1\" cannot be written: %2", "O arquivo de resultado \"%1\" não pode ser gravado: %2"},
        {"rtf", "The result file \"%1\" was written but could not be opened", "O arquivo de resultado \"%1\" foi gravado, mas não pôde ser aberto"},
        {"rtf", "The result file name \"%1\" would leave the folder \"%2\"", "O nome do arquivo de resultado \"%1\" sairia da pasta \"%2\""},
        {"rtf", "The template file \"%1\" cannot be read: %2", "O arquivo modelo \"%1\" não pode ser lido: %2"},
        {"rtf", "\"%1\" is not a column or variable name", "\"%1\" não é nome de coluna nem de variável"},
        {"rtf", "\"%1\" is not a field, a text in quotes, a number or a dataset letter",
         "\"%1\" não é um campo, um texto entre aspas, um número nem a letra de um conjunto de dados"},
        {"rtf", "a condition compares two values with =, <>, <, >, <= or >=", "uma condição compara dois valores com =, <>, <, >, <= ou >="},
        {"rtf", "a dataset letter alone tests whether it has rows and cannot be compared",
         "a letra de um conjunto de dados sozinha testa se ele tem registros e não pode ser comparada"},
        {"rtf", "a field is written as a dataset letter A to I, a colon and a column name, such as «A:SNOME»",
         "um campo se escreve com a letra do conjunto de dados (A a I), dois-pontos e o nome da coluna, como «A:SNOME»"},
        {"rtf", "a format is not allowed in a condition", "uma condição não aceita formato"},
        {"rtf", "a text in the condition has no closing quote", "um texto da condição não tem as aspas de fechamento"},
        {"rtf", "dataset %1 has no column %2", "o conjunto de dados %1 não tem a coluna %2"},
        {"rtf", "dataset %1 is being edited; save or cancel the changes before merging",
         "o conjunto de dados %1 está em edição; grave ou cancele as alterações antes de mesclar"},
        {"rtf", "dataset %1 is not part of this merge", "o conjunto de dados %1 não faz parte desta mesclagem"},
        {"rtf", "it closes %1 of paragraph %2", "ele fecha %1 do parágrafo %2"},
        {"rtf", "it and its «ENDSCAN» (paragraph %1) lie in differently nested parts of the document; put both in ordinary paragraphs of the same level",
         "ele e o seu «ENDSCAN» (parágrafo %1) estão em partes do documento aninhadas de modo diferente; coloque os dois em parágrafos comuns do mesmo nível"},
        {"rtf", "the block is never closed by %1", "o bloco nunca é fechado por %1"},
        {"rtf", "the file is not an RTF document", "o arquivo não é um documento RTF"},
        {"rtf", "the format \"%1\" does not apply to %2", "o formato \"%1\" não se aplica a %2"},
        {"rtf", "a yes/no value", "um valor sim/não"},
        {"rtf", "a date", "uma data"},
        {"rtf", "a time", "uma hora"},
        {"rtf", "a number", "um número"},
        {"rtf", "a text", "um texto"},
        {"rtf", "the marker is not closed with » before the end of its paragraph", "o marcador não é fechado com » antes do fim do seu parágrafo"},
        {"rtf", "there is no dataset %1: the datasets are A to I", "não existe o conjunto de dados %1: os conjuntos são de A a I"},
        {"rtf", "there is no variable %1", "não existe a variável %1"},
        {"rtf", "there is no «IF» before it", "não há «IF» antes dele"},
        {"rtf", "there is no «SCAN» for it to close", "não há «SCAN» para ele fechar"},
        {"rtf", "unknown format \"%1\"", "formato desconhecido \"%1\""},
    };
    // The hash starts empty and gets one entry per row, with nothing merged from baseConstants.
    QHash<QString, QString> texts;
    for (const Row& r : rows)
        texts.insert(QString::fromUtf8(r.context) + QLatin1Char('|') + QString::fromUtf8(r.english), QString::fromUtf8(r.portuguese));
    return texts;
}

// Every caller gets the same manager, so a language chosen through it at start-up is the one every
// later text is drawn from.
i18n::LanguageManager& Languages()
{
    // The manager is built on the first call, from kBaseLanguage and the base table, and C++ makes
    // that first construction run once even if threads race. It lives until the program exits, so
    // a reference to it held anywhere stays valid.
    static i18n::LanguageManager manager(kBaseLanguage, baseConstants());
    return manager;
}

// The Portuguese text is the source key in the "files" context. QCoreApplication::translate
// returns the source unchanged when no loaded translator has it, so the base language needs no
// translation file.
QString fileKindText(const char* portuguese) { return QCoreApplication::translate("files", portuguese); }

// This is the title of the file dialog for choosing a file, taken from the same "files" context as
// the filter captions.
QString chooseFileTitle() { return fileKindText("Localizar Arquivo"); }

// Qt file dialogs split a filter string on ";;" into entries of "caption (patterns)". Only the
// captions are translated; the patterns stay as they are.
QString documentFilter()
{
    return fileKindText("Documentos") + QStringLiteral(" (*.doc *.docx *.odt *.rtf *.pdf *.txt);;") + fileKindText("Documentos do Word") +
           QStringLiteral(" (*.doc *.docx);;") + fileKindText("Arquivos Texto") + QStringLiteral(" (*.txt);;") +
           fileKindText("Todos os Arquivos") + QStringLiteral(" (*)");
}

// This is a shorthand for a lookup through the shared manager, so it gives the text of whatever
// language that manager currently has. A name the manager does not know is handled by the
// manager's constant().
QString ConstantText(const QString& name) { return Languages().constant(name); }
