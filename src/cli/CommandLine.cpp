/*
 * Turns the renderer's argument list into a CommandLine. A first pass picks Help or Version when
 * either flag stands before "--". Otherwise each argument is split into a long or short option
 * name and a value, and the name is looked up in a fixed option table. The Parser helper stores
 * each value, refuses a repeated option other than --param and --print, and records which options
 * were typed so the checks after the loop can reject combinations such as --print with -o. Every
 * failure returns false with one Portuguese message at the first problem found.
 */
#include "CommandLine.h"

#include "cli/RenderVersion.h"

#include <QFileInfo>

#include <set>

using namespace Qt::StringLiterals;

namespace
{

enum class Option { Output, Png, Pages, Param, Print, Printer, Copies, Jobs, XlsxLayout };

// One row of the option table. shortName is a null QChar for options with only a long form, and
// takesValue decides whether parse() reads a value from "=...", from the rest of a short argument,
// or from the next argument.
struct OptionInfo {
    QString longName;
    QChar shortName;
    Option option;
    bool takesValue;
};

const QList<OptionInfo> &optionTable()
{
    // Built once on first call. findSpec() returns pointers into this list, which stay valid
    // because it is a function-local static that is never changed.
    static const QList<OptionInfo> all{
        {u"output"_s, u'o', Option::Output, true},
        {u"png"_s, {}, Option::Png, true},
        {u"pages"_s, {}, Option::Pages, true},
        {u"param"_s, {}, Option::Param, true},
        {u"print"_s, {}, Option::Print, false},
        {u"printer"_s, {}, Option::Printer, true},
        {u"copies"_s, {}, Option::Copies, true},
        {u"jobs"_s, u'j', Option::Jobs, true},
        {u"xlsx-layout"_s, {}, Option::XlsxLayout, false},
    };
    return all;
}

const OptionInfo *findSpec(const QString &longName, QChar shortName)
{
    // A long name is tested only against the long column and a short name only against the short
    // column. The empty and null checks keep a long argument, whose shortName is null, from
    // matching a row whose shortName is also null. Example: "--jobs" gives longName "jobs" and a
    // null shortName, so only the long test can hit.
    for (const OptionInfo &spec : optionTable()) {
        if ((!longName.isEmpty() && spec.longName == longName) ||
            (!shortName.isNull() && spec.shortName == shortName))
            return &spec;
    }
    return nullptr;
}

// --help and --version win wherever they stand before "--", as users expect of them.
CommandLine::Action wantedAction(const QStringList &arguments)
{
    // A value that happens to read "-h", as in "--printer -h", still means help, because this scan
    // does not know which arguments are values.
    for (const QString &a : arguments) {
        if (a == u"--"_s)
            break;
        if (a == u"-h"_s || a == u"--help"_s)
            return CommandLine::Action::Help;
        if (a == u"-V"_s || a == u"--version"_s)
            return CommandLine::Action::Version;
    }
    return CommandLine::Action::Render;
}

// Spaces around the digits are allowed. toInt fails on any other text and on overflow, so "3x" or
// "" is refused, as are 0 and anything above maximum. number is written even when false is
// returned.
bool positiveNumber(const QString &text, int maximum, int &number)
{
    bool ok = false;
    number = text.trimmed().toInt(&ok);
    return ok && number >= 1 && number <= maximum;
}

// Applies one option at a time to the CommandLine it refers to. It keeps the options already seen,
// as ints of Option, and the last failure message.
class Parser
{
public:
    explicit Parser(CommandLine &line) : m_line(line) {}

    bool take(const OptionInfo &spec, const QString &shown, const QString &value)
    {
        // --param may repeat to give several parameters, and --print does no harm twice. Any other
        // option given a second time is refused, even with the same value, since insert().second
        // is false when it is already in the set.
        if (spec.option != Option::Param && spec.option != Option::Print &&
            !m_given.insert(int(spec.option)).second)
            return fail(u"A opção '%1' foi indicada mais de uma vez."_s.arg(shown));
        switch (spec.option) {
        case Option::Output: m_line.output = value; break;
        case Option::Png: m_line.pngFolder = value; break;
        // PageSelection::parse writes its own message into m_message on failure, so message()
        // still finds it.
        case Option::Pages: return PageSelection::parse(value, m_line.pages, m_message);
        case Option::Param: {
            // Splits at the first '=', so the value may itself hold '=': "Filtro=a=b" gives name
            // "Filtro" and value "a=b". An eq of 0 (no name) or -1 (no '=') is refused, while
            // "Nome=" gives an empty value.
            const qsizetype eq = value.indexOf(u'=');
            if (eq <= 0)
                return fail(u"Parâmetro mal formado: '%1' (use NOME=VALOR)."_s.arg(value));
            m_line.parameters.append({value.left(eq), value.mid(eq + 1)});
            break;
        }
        case Option::Print: m_line.print = true; break;
        case Option::XlsxLayout: m_line.xlsxLayout = true; break;
        case Option::Printer: m_line.printer = value; break;
        case Option::Copies:
            // Writes straight into the CommandLine. On failure the bad number stays there, but
            // parse() then returns false.
            if (!positiveNumber(value, 999, m_line.copies))
                return fail(u"O número de cópias deve ser de 1 a 999: '%1'."_s.arg(value));
            break;
        case Option::Jobs:
            if (!positiveNumber(value, 256, m_line.jobs))
                return fail(u"O número de arquivos ao mesmo tempo (-j) deve ser de 1 a 256: "
                            "'%1'."_s.arg(value));
            break;
        }
        return true;
    }

    // Lets parse() tell a typed option from a default, e.g. --copies 1 from no --copies at all.
    bool given(Option option) const { return m_given.count(int(option)) > 0; }

    bool fail(const QString &message)
    {
        m_message = message;
        return false;
    }

    QString message() const { return m_message; }

private:
    CommandLine &m_line;
    std::set<int> m_given;
    QString m_message;
};

} // namespace

bool CommandLine::parse(const QStringList &arguments, CommandLine &line, QString &message)
{
    // Resets every field first, so nothing from an earlier parse is left in line.
    line = CommandLine();
    line.action = wantedAction(arguments);
    // Help and version need nothing else. The other arguments are not checked, so even an unknown
    // option beside --help succeeds.
    if (line.action != Action::Render)
        return true;

    Parser parser(line);
    // After the first "--", every argument, including a second "--", is an input.
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!optionsEnded && a == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" and anything not starting with '-' are taken as inputs.
        if (optionsEnded || a.size() < 2 || !a.startsWith(u'-')) {
            line.inputs.append(a);
            continue;
        }
        // --name, --name=value, --name value; -x, -xvalue, -x value.
        QString longName;
        QChar shortName;
        QString value;
        bool attached = false;
        // A short option's value is whatever follows its letter: "-j4" gives 4 and "-ofile.pdf"
        // gives file.pdf.
        if (a.startsWith(u"--"_s)) {
            longName = a.mid(2);
            const qsizetype eq = longName.indexOf(u'=');
            if (eq >= 0) {
                value = longName.mid(eq + 1);
                longName.truncate(eq);
                attached = true;
            }
        } else {
            shortName = a.at(1);
            attached = a.size() > 2;
            value = a.mid(2);
        }
        const OptionInfo *spec = findSpec(longName, shortName);
        // The name as written, for messages: "--name" without its "=value", or the dash and letter
        // of a short option. For "--=x" it is "--", and findSpec has found nothing.
        const QString shown = longName.isEmpty() ? a.left(2) : u"--"_s + longName;
        if (!spec) {
            message = u"Opção desconhecida: '%1'."_s.arg(shown);
            return false;
        }
        // A separate value is the next argument taken whole, even if it starts with '-', so "-o
        // -x.pdf" writes to -x.pdf. A flag given a value, as in "--print=yes", is refused.
        if (spec->takesValue && !attached) {
            if (i + 1 >= arguments.size()) {
                message = u"A opção '%1' precisa de um valor."_s.arg(shown);
                return false;
            }
            value = arguments[++i];
        } else if (!spec->takesValue && attached) {
            message = u"A opção '%1' não leva valor."_s.arg(shown);
            return false;
        }
        if (!parser.take(*spec, shown, value)) {
            message = parser.message();
            return false;
        }
    }

    // Whole-line checks run only after every argument is parsed, in this order, so the message
    // names the first rule broken.
    if (line.inputs.isEmpty()) {
        message = u"Indique o arquivo a gerar."_s;
        return false;
    }
    // given() is tested rather than the fields, so a typed option is refused even when its value
    // is empty, as with -o "".
    if (line.print && (parser.given(Option::Output) || parser.given(Option::Png))) {
        message = u"--print imprime em vez de gravar: não use -o nem --png com ele."_s;
        return false;
    }
    if (!line.print && (parser.given(Option::Printer) || parser.given(Option::Copies))) {
        message = u"--printer e --copies só valem com --print."_s;
        return false;
    }
    if (!line.print && line.output.isEmpty()) {
        message = u"Indique a saída: -o SAIDA.pdf (ou -o PASTA/ para vários arquivos), ou use "
                  "--print."_s;
        return false;
    }
    if (!line.print) {
        // Several inputs make the output a folder even without a trailing '/'. The check below
        // then requires such an output to end in '/' or to name an existing folder.
        line.outputIsFolder = line.output.endsWith(u'/') || line.inputs.size() > 1;
        // The extension check applies only to a single output file, and a name without an
        // extension passes. Example: -o out.PDF gives suffix "pdf" and is accepted, while -o
        // out.doc is refused.
        const QString suffix = QFileInfo(line.output).suffix().toLower();
        if (!line.outputIsFolder && !suffix.isEmpty() &&
            !QStringList{u"pdf"_s, u"xlsx"_s, u"csv"_s, u"txt"_s}.contains(suffix)) {
            message = u"Não sei gravar arquivos '.%1': a saída deve terminar em .pdf, .xlsx, "
                      ".csv ou .txt."_s.arg(suffix);
            return false;
        }
        if (line.inputs.size() > 1 && !line.output.endsWith(u'/') &&
            !QFileInfo(line.output).isDir()) {
            message =
                u"Com vários arquivos, -o indica uma pasta: escreva '%1/'."_s.arg(line.output);
            return false;
        }
    }
    return true;
}

QString CommandLine::versionText()
{
    return u"zvprelo-render %1"_s.arg(QLatin1StringView(kRenderVersion));
}

QString CommandLine::helpText()
{
    // A raw string literal: its line breaks and spaces reach the output as written, so the columns
    // must be lined up here by hand.
    return uR"(Uso: zvprelo-render [OPÇÕES] ARQUIVO... -o SAÍDA
     zvprelo-render [OPÇÕES] ARQUIVO... --print [--printer NOME] [--copies N]

Gera sem janela o PDF de relatórios (e, se pedido, uma imagem PNG por página),
ou os imprime. Um arquivo .rpt (em qualquer caixa) vai para o motor de
relatórios; qualquer outro é lido como relatório em texto.

Opções:
  -o, --output SAÍDA      o arquivo a gravar, no formato da sua extensão: .pdf,
                          .xlsx (planilha só com os dados; --xlsx-layout: como
                          as páginas), .csv (os dados, separados por ';') ou
                          .txt (o texto das páginas); com "/" no fim
                          (-o PASTA/), a pasta onde cada ARQUIVO gera
                          NOME.pdf (NOME: o nome do arquivo sem a extensão);
                          com vários arquivos, SAÍDA é sempre uma pasta
      --xlsx-layout       com -o NOME.xlsx, a planilha reproduz as páginas
      --png IMAGENS       grava também uma imagem por página na pasta IMAGENS
                          (pagina-0001.png, ...); com -o PASTA/, em IMAGENS/NOME
      --pages PÁGINAS     só estas páginas, contadas a partir de 1: 2-5, 7 ou
                          1,3,10- (10- vai até a última); vale para o PDF, as
                          imagens e a impressão
      --param NOME=VALOR  valor de um parâmetro do relatório, no formato
                          brasileiro (DataInicial=01/02/2024 ou
                          ValorMinimo=1500,00); repita para cada parâmetro
      --print             imprime em vez de gravar arquivos
      --printer NOME      a impressora (sem esta opção, a impressora padrão)
      --copies N          número de cópias, de 1 a 999 (1 se omitido)
  -j, --jobs N            prepara até N arquivos ao mesmo tempo (1 se omitido);
                          as saídas são as mesmas, e as impressões saem na
                          ordem dos arquivos
  -h, --help              mostra este texto e termina
  -V, --version           mostra o nome e a versão do programa e termina

Cada arquivo gravado é anunciado numa linha da saída padrão; a última linha
é o total de páginas. Quando a saída de erros é um terminal, uma linha mostra
o andamento ("Página 120 de 1.787"); fora de um terminal, nada é mostrado.
Um arquivo que falha não deixa saída e é indicado numa linha da saída de
erros; os outros arquivos são gerados assim mesmo.

Códigos de saída:
  0    todos os arquivos foram gravados (ou impressos)
  1    algum arquivo falhou (uma linha para cada um, com o nome do arquivo)
  2    uso incorreto: opção desconhecida, valor faltando ou inválido
  130  interrompido por Ctrl+C (SIGINT); 143 por SIGTERM. O que estava em
       andamento é descartado; os arquivos já gravados ficam

Exemplos:
  zvprelo-render vendas.rpt -o vendas.pdf --pages 2-5
  zvprelo-render vendas.rpt -o vendas.xlsx
  zvprelo-render -j 2 -o faturas/ lote/*.rpt lote/*.txt
  zvprelo-render vendas.rpt --print --printer Financeiro --copies 2
)"_s;
}
