// The renderer fed the kinds of bad input users and other programs hand it. Whatever the
// input, it answers with its exit status and one Portuguese line, leaves no output behind
// and never touches what it reads.
#include "RenderProcess.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace rendertest;

namespace
{

// Guards against a hang or a runaway allocation; generous, so only a fault trips them.
constexpr int kWaitMs = 120000;
// Caps the renderer's address space at 3 × 2^30 bytes (3 GiB).
constexpr rlim_t kAddressSpace = rlim_t(3) << 30;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false; // the sanitizer reserves far more address space
#else
constexpr bool kLimitMemory = true;
#endif

// Result of one bounded run. finished is false when the wait timed out and the process was killed.
// exitCode is -1 for a crash or a kill. errLines holds the non-empty lines of standard error.
struct Outcome {
    int exitCode = -1;
    bool finished = false;
    QStringList errLines;
};

// Starts the renderer with the memory cap, waits up to kWaitMs, and kills it on timeout. A hang
// then fails this row instead of stalling the whole suite.
Outcome renderBounded(const QStringList &arguments)
{
    QProcess process;
    // The modifier runs in the child after fork and before exec, so only the renderer gets the
    // limit, not the test process.
    process.setChildProcessModifier([] {
        if (kLimitMemory) {
            // Soft and hard limits are equal, so the renderer cannot raise its own limit.
            const rlimit limit{kAddressSpace, kAddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    process.start(QString::fromUtf8(ZV_RENDER_BIN), arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(kWaitMs);
    if (!outcome.finished) {
        process.kill();
        // Reaps the killed process so that exitStatus reports a crash exit.
        process.waitForFinished();
    }
    // A killed or crashed process yields -1, which never matches an expected 0 or 1.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Blank lines, including the empty piece after a trailing newline, are dropped, so "msg\n"
    // counts as one line.
    for (const QString &line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        if (!line.isEmpty())
            outcome.errLines.append(line);
    }
    return outcome;
}

void writeJson(const QString &path, const QJsonObject &object)
{
    write(path, QJsonDocument(object).toJson());
}

// A one-table listing of the example database; `change` shapes it for a case.
QJsonObject listing()
{
    // Builds a definition with one table R, read from vendas.db, and one details section printing
    // {R.nome}. The location has no folder, and each case that needs the database puts vendas.db
    // beside the definition.
    return QJsonObject{
        {u"tables"_s, QJsonArray{QJsonObject{{u"name"_s, u"R"_s},
                                             {u"type"_s, 2},
                                             {u"location"_s, u"vendas.db"_s},
                                             {u"table"_s, u"regioes"_s}}}},
        {u"sections"_s,
         QJsonArray{QJsonObject{{u"kind"_s, u"details"_s},
                                {u"height"_s, 300},
                                {u"objects"_s, QJsonArray{QJsonObject{{u"type"_s, u"field"_s},
                                                                      {u"field"_s, u"{R.nome}"_s},
                                                                      {u"width"_s, 3000},
                                                                      {u"height"_s, 300}}}}}}}};
}

// Returns a copy with one more formula appended; if the formulas key is missing, it starts from an
// empty array.
QJsonObject withFormula(QJsonObject report, const QString &name, const QString &text)
{
    QJsonArray formulas = report.value(u"formulas"_s).toArray();
    formulas.append(QJsonObject{{u"name"_s, name}, {u"text"_s, text}});
    report[u"formulas"_s] = formulas;
    return report;
}

// Appends the object to the first section's objects. QJsonObject and QJsonArray are values, so
// each level must be written back after the change, or the change is lost.
QJsonObject withObject(QJsonObject report, const QJsonObject &object)
{
    QJsonArray sections = report.value(u"sections"_s).toArray();
    QJsonObject details = sections[0].toObject();
    QJsonArray objects = details.value(u"objects"_s).toArray();
    objects.append(object);
    details[u"objects"_s] = objects;
    sections[0] = details;
    report[u"sections"_s] = sections;
    return report;
}

// An 8×8 red PNG encoded in memory, the starting point for both picture cases.
QByteArray tinyPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A valid PNG header that announces 20000 × 20000 pixels.
QByteArray hugePngHeader()
{
    QByteArray png = tinyPng();
    // IHDR's width and height sit at bytes 16 to 23, its CRC (over type and data) at 29.
    const char size[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
    png.replace(16, 8, QByteArray(size, 8));
    quint32 crc = 0xFFFFFFFFu; // PNG's CRC-32, bit by bit: 17 bytes only
    // Bytes 12 to 28 are the chunk type plus its 13 data bytes: the 17 bytes the CRC covers.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only on set bits, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Written big-endian, as PNG stores its integers.
    const char bytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.replace(29, 4, QByteArray(bytes, 4));
    return png;
}

// Every file below `folder` with a digest of its bytes and its mode.
QMap<QString, QByteArray> fingerprint(const QString &folder)
{
    // Keyed by path relative to the folder. Directories are included too, so a newly created empty
    // folder also changes the map.
    QMap<QString, QByteArray> prints;
    QDirIterator it(folder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat rather than stat, so a symbolic link is recorded as itself rather than as its
        // target.
        struct stat st {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        // Mode in octal plus size: a change of permissions or of length alters the print.
        QByteArray print =
            QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(qint64(st.st_size));
        // Only regular files the owner can read are hashed. The write-only input of the unreadable
        // case is therefore compared by mode and size alone, and reading it never fails here.
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IRUSR))
            print +=
                ' ' + QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1).toHex();
        prints.insert(QDir(folder).relativeFilePath(path), print);
    }
    return prints;
}

// A library's English text may follow our sentence as its detail, never stand alone: the
// line must say in Portuguese what went wrong before any English word.
bool looksPortuguese(const QString &line)
{
    // English words a library message may contain; text from the first such word onward is
    // ignored.
    static const QRegularExpression english(
        u"\\b(Unable|error|such|syntax|failed|cannot|invalid|denied|file)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression portuguese(
        u"(^|\\s)(não|foi|está|deve|pode|tem|há|é|de|da|do|ao)\\s"_s,
        QRegularExpression::CaseInsensitiveOption);
    // For example, "zvprelo-render: o arquivo não existe: No such file" is cut before "such". The
    // remaining text still contains " não ", which matches.
    const QRegularExpressionMatch first = english.match(line);
    const QString ours = first.hasMatch() ? line.left(first.capturedStart()) : line;
    // A line without the program prefix fails, and so does a line with no Portuguese word before
    // its first English one.
    return line.startsWith(u"zvprelo-render: "_s) && portuguese.match(ours).hasMatch();
}

} // namespace

// Data-driven: each row prepares one bad input in a fresh temporary folder and runs the real
// renderer on it.
class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void badInput_data();
    void badInput();
};

// Each row gives the case name that badInput switches on, the expected exit status (0 rendered, 1
// refused) and a fragment the single error line must contain. An empty fragment means the input
// must render.
void TestBadInput::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("messagePart"); // empty for an input that renders

    // Definitions
    QTest::newRow("missing definition") << u"missing"_s << 1 << u"não existe"_s;
    QTest::newRow("folder named as input") << u"folder"_s << 1 << u"pasta"_s;
    QTest::newRow("unreadable definition") << u"unreadable"_s << 1 << u"permissão negada"_s;
    QTest::newRow("empty definition") << u"empty"_s << 1 << u"malformada"_s;
    QTest::newRow("truncated definition") << u"truncated"_s << 1 << u"malformada"_s;
    QTest::newRow("deeply nested definition") << u"nested"_s << 1 << u"malformada"_s;
    QTest::newRow("binary file named .rpt") << u"binaryRpt"_s << 1 << u"relatório.rpt"_s;
    // Data
    QTest::newRow("broken database") << u"brokenDb"_s << 1 << u"vendas.db"_s;
    QTest::newRow("database damaged past its first rows")
        << u"damagedDb"_s << 1 << u"a leitura das linhas falhou"_s;
    QTest::newRow("missing database") << u"missingDb"_s << 1 << u"o arquivo não existe"_s;
    QTest::newRow("table the database lacks")
        << u"missingTable"_s << 1 << u"não existe ou não pode ser consultada"_s;
    QTest::newRow("SQL error in a query")
        << u"sqlError"_s << 1 << u"a consulta SQL da tabela falhou"_s;
    // Must render normally; the fingerprint check at the end also shows vendas.db unchanged.
    QTest::newRow("parameter that looks like SQL") << u"sqlParameter"_s << 0 << QString();
    // Formulas and pictures
    QTest::newRow("formula cycle") << u"cycle"_s << 1 << u"@A"_s;
    QTest::newRow("formula nested past any sense") << u"deepFormula"_s << 1 << u"fórmula"_s;
    QTest::newRow("formula text doubling forever") << u"doubling"_s << 1 << u"@Grande"_s;
    // Pages are written while later ones are laid out: a failure on page 6 leaves no PDF.
    QTest::newRow("formula failing pages later") << u"laterFailure"_s << 1 << u"divisão por zero"_s;
    QTest::newRow("corrupt picture") << u"corruptPicture"_s << 1 << u"corrompidos"_s;
    QTest::newRow("huge picture") << u"hugePicture"_s << 1 << u"grande demais"_s;
    // Text reports
    QTest::newRow("binary file as text report") << u"binaryText"_s << 1 << u"bin"_s;
    QTest::newRow("one 10 MB line") << u"longLine"_s << 0 << QString();
    QTest::newRow("printer code cut at the end") << u"cutCode"_s << 0 << QString();
    // Outputs
    QTest::newRow("output folder missing") << u"noOutputFolder"_s << 1 << u"Não foi possível"_s;
    QTest::newRow("output is a folder") << u"outputFolder"_s << 1 << u"pasta"_s;
    QTest::newRow("output is a full device")
        << u"fullDevice"_s << 1 << u"Não foi possível gravar"_s;
    QTest::newRow("output onto the input") << u"ontoInput"_s << 1 << u"entrada"_s;
    // Names
    QTest::newRow("blanks, quotes, a newline and accents in paths")
        << u"oddNames"_s << 0 << QString();
}

// Sets up entrada with a copy of the example database and saida for output, then shapes the row's
// input. It fingerprints everything, runs the renderer, checks status and message, and
// fingerprints again.
void TestBadInput::badInput()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, messagePart);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir(root.path()).mkdir(u"entrada"_s);
    QDir(root.path()).mkdir(u"saida"_s);
    const QDir in(root.filePath(u"entrada"_s));
    const QDir out(root.filePath(u"saida"_s));
    // Works on a copy, so cases that damage or remove the database never touch the example.
    QVERIFY(QFile::copy(QStringLiteral(ZV_EXAMPLES_DIR "/vendas.db"), in.filePath(u"vendas.db"_s)));

    QString input = in.filePath(u"relatório.rpt"_s);
    QString output = out.filePath(u"saída.pdf"_s);
    QStringList extra;
    // Writes to whatever input holds at call time; oddNames changes input first and so writes into
    // its own folder.
    const auto report = [&](const QJsonObject &definition) { writeJson(input, definition); };

    if (kind == u"missing") {
        input = in.filePath(u"não há.rpt"_s);
    } else if (kind == u"folder") {
        input = in.filePath(u"pasta.rpt"_s);
        in.mkdir(u"pasta.rpt"_s);
    } else if (kind == u"unreadable") {
        // Permission bits do not stop root, so this case cannot be checked as root.
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        report(listing());
        // Owner write only: the file exists but cannot be opened for reading.
        QFile::setPermissions(input, QFileDevice::WriteOwner);
    } else if (kind == u"empty") {
        write(input, QByteArray());
    } else if (kind == u"truncated") {
        const QByteArray whole =
            readAll(QStringLiteral(ZV_SOURCE_EXAMPLES_DIR "/vendas-por-regiao.rpt"));
        // Half of a real definition, cut mid-way.
        write(input, whole.left(whole.size() / 2));
    } else if (kind == u"nested") {
        // Arrays nested 200000 deep; the row expects a refusal as malformed, and a crash would
        // show as exit -1.
        write(input, QByteArray(200000, '[') + QByteArray(200000, ']'));
    } else if (kind == u"binaryRpt") {
        // A fixed byte pattern, the same on every run, starting with a zero byte.
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) & 0xFF);
        write(input, noise);
    } else if (kind == u"brokenDb") {
        // A header prefix followed by filler bytes in place of the database.
        write(in.filePath(u"vendas.db"_s),
              QByteArray("SQLite format 3") + QByteArray(8192, '\x7f'));
        report(listing());
    } else if (kind == u"damagedDb") {
        // Pages of rows far into the table are overwritten: the first rows read well.
        const QString db = in.filePath(u"vendas.db"_s);
        QFile::remove(db);
        // Needs the sqlite3 command-line tool. It writes 3000 rows of 200 characters each, so the
        // table spans many pages.
        QCOMPARE(QProcess::execute(
                     u"sqlite3"_s,
                     {db, u"CREATE TABLE regioes (id INTEGER PRIMARY KEY, nome TEXT);"
                          u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                          u"WHERE i < 3000) INSERT INTO regioes SELECT i, printf('%.200c', 'x') "
                          u"FROM c;"_s}),
                 0);
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray noise(3 * 4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) & 0xFF);
        // Overwrites 3 × 4096 = 12288 bytes starting 20 × 4096 = 81920 bytes before the end,
        // leaving the start of the file intact.
        QVERIFY(file.seek(file.size() - 20 * 4096));
        QCOMPARE(file.write(noise), noise.size());
        file.close();
        report(listing());
    } else if (kind == u"missingDb") {
        QFile::remove(in.filePath(u"vendas.db"_s));
        report(listing());
    } else if (kind == u"missingTable") {
        QJsonObject definition = listing();
        QJsonArray tables = definition.value(u"tables"_s).toArray();
        QJsonObject table = tables[0].toObject();
        // A table name the database lacks, spelled with accents.
        table[u"table"_s] = u"regiões_antigas"_s;
        tables[0] = table;
        definition[u"tables"_s] = tables;
        report(definition);
    } else if (kind == u"sqlError" || kind == u"sqlParameter") {
        QJsonObject definition = listing();
        QJsonArray tables = definition.value(u"tables"_s).toArray();
        QJsonObject table = tables[0].toObject();
        // With table removed, the query key supplies the rows.
        table.remove(u"table"_s);
        table[u"query"_s] = kind == u"sqlError" ? u"SELEC nome FROM regioes"_s
                                                : u"SELECT nome FROM regioes WHERE nome <> :Nome"_s;
        tables[0] = table;
        definition[u"tables"_s] = tables;
        definition[u"parameters"_s] =
            QJsonArray{QJsonObject{{u"name"_s, u"Nome"_s}, {u"type"_s, u"string"_s}}};
        report(definition);
        // The value contains SQL. The row expects rendering to succeed, and the final fingerprint
        // shows vendas.db unchanged, so the text was not run as SQL.
        extra = {u"--param"_s, u"Nome=x'; DROP TABLE regioes; --"_s};
    } else if (kind == u"cycle") {
        // A and B each refer to the other; the row expects an error naming @A.
        report(withObject(
            withFormula(withFormula(listing(), u"A"_s, u"{@B} + 1"_s), u"B"_s, u"{@A} + 1"_s),
            QJsonObject{{u"type"_s, u"field"_s},
                        {u"field"_s, u"{@A}"_s},
                        {u"x"_s, 3000},
                        {u"width"_s, 3000},
                        {u"height"_s, 300}}));
    } else if (kind == u"laterFailure") {
        QJsonObject definition = listing();
        QJsonArray tables = definition.value(u"tables"_s).toArray();
        QJsonObject table = tables[0].toObject();
        table[u"table"_s] = u"vendas"_s;
        tables[0] = table;
        definition[u"tables"_s] = tables;
        QJsonArray sections = definition.value(u"sections"_s).toArray();
        QJsonObject details = sections[0].toObject();
        QJsonArray objects = details.value(u"objects"_s).toArray();
        QJsonObject name = objects[0].toObject();
        name[u"field"_s] = u"{R.cliente}"_s;
        objects[0] = name;
        details[u"objects"_s] = objects;
        sections[0] = details;
        definition[u"sections"_s] = sections;
        // Only the row with id 300 divides by zero. Earlier pages are laid out and written first,
        // and the fingerprint check then shows that no partial PDF is left.
        report(
            withObject(definition, QJsonObject{{u"type"_s, u"field"_s},
                                               {u"field"_s, u"if {R.id} = 300 then 1 / 0 else 1"_s},
                                               {u"x"_s, 3000},
                                               {u"width"_s, 3000},
                                               {u"height"_s, 300}}));
    } else if (kind == u"deepFormula") {
        // 100000 nested parentheses around a single 1.
        report(withFormula(listing(), u"Fundo"_s,
                           QString(100000, u'(') + u'1' + QString(100000, u')')));
    } else if (kind == u"doubling") {
        // Each of the 30 wraps doubles every "a", so evaluating it would give 2^30 a's. The row
        // expects an error naming @Grande.
        QString text = u"\"ab\""_s;
        for (int i = 0; i < 30; ++i)
            text = u"Replace("_s + text + u", \"a\", \"aa\")"_s;
        report(withObject(withFormula(listing(), u"Grande"_s, text),
                          QJsonObject{{u"type"_s, u"field"_s},
                                      {u"field"_s, u"{@Grande}"_s},
                                      {u"x"_s, 3000},
                                      {u"width"_s, 3000},
                                      {u"height"_s, 300}}));
    } else if (kind == u"corruptPicture" || kind == u"hugePicture") {
        // The corrupt case keeps only the first 60 bytes of a valid PNG.
        write(in.filePath(u"logo.png"_s),
              kind == u"hugePicture" ? hugePngHeader() : tinyPng().left(60));
        report(withObject(listing(), QJsonObject{{u"type"_s, u"picture"_s},
                                                 {u"file"_s, u"logo.png"_s},
                                                 {u"x"_s, 4000},
                                                 {u"width"_s, 300},
                                                 {u"height"_s, 300}}));
    } else if (kind == u"binaryText") {
        input = in.filePath(u"imagem.txt"_s);
        // Picture header bytes and zeros, in a file named .txt.
        write(input, QByteArray("GIF89a\0\0\0\x01", 10) + QByteArray(2000, '\0'));
    } else if (kind == u"longLine") {
        input = in.filePath(u"linha.txt"_s);
        // 10 MiB with no line break at all.
        write(input, QByteArray(10 * 1024 * 1024, 'x'));
    } else if (kind == u"cutCode") {
        input = in.filePath(u"codigos.txt"_s);
        // Ends inside an escape sequence.
        write(input, "Relatório\r\n\x1b"
                     "E negrito\x1b"
                     "F\r\n\x1b\\\x7f");
    } else if (kind == u"noOutputFolder") {
        report(listing());
        // Places the output in a folder that does not exist.
        output = out.filePath(u"não há/saída.pdf"_s);
    } else if (kind == u"outputFolder") {
        report(listing());
        output = out.filePath(u"pasta.pdf"_s);
        out.mkdir(u"pasta.pdf"_s);
    } else if (kind == u"fullDevice") {
        // Writes to /dev/full fail for lack of space; the case is skipped where that device is not
        // writable.
        if (::geteuid() != 0 && ::access("/dev/full", W_OK) != 0)
            QSKIP("no writable full device");
        report(listing());
        output = u"/dev/full"_s;
    } else if (kind == u"ontoInput") {
        input = in.filePath(u"rel.txt"_s);
        writeTextReport(input, 2);
        // Output equals input; the run must refuse, and the fingerprint shows the text report
        // untouched.
        output = input;
    } else if (kind == u"oddNames") {
        // A folder name with double quotes and a newline.
        QDir(root.path()).mkdir(u"pasta com \"aspas\" e\nlinha"_s);
        const QDir odd(root.filePath(u"pasta com \"aspas\" e\nlinha"_s));
        QVERIFY(QFile::copy(in.filePath(u"vendas.db"_s), odd.filePath(u"vendas.db"_s)));
        // Removed from entrada, so the only database is the one beside the definition in the odd
        // folder.
        QFile::remove(in.filePath(u"vendas.db"_s));
        input = odd.filePath(u"relatório de 'ação' nº 1.rpt"_s);
        report(listing());
        output = out.filePath(u"saída com ' e \" e\nlinha.pdf"_s);
    }

    // Taken before the run and covering both folders, so anything created or changed by the
    // renderer shows up.
    const auto inputsBefore = fingerprint(root.path());
    // extra carries --param for the two SQL cases.
    const Outcome run = renderBounded(QStringList{input, u"-o"_s, output} + extra);
    QVERIFY2(run.finished, "the renderer did not finish");
    QCOMPARE(run.exitCode, exitCode);

    if (messagePart.isEmpty()) {
        QVERIFY2(run.errLines.isEmpty(), qPrintable(run.errLines.join(u'\n')));
        // A rendered case must produce a non-empty file. Removing it restores the state before the
        // run, which had no output, so the fingerprints can match.
        QVERIFY(QFileInfo(output).size() > 0);
        QFile::remove(output);
    } else {
        // A refusal must print exactly one line on standard error.
        QVERIFY2(run.errLines.size() == 1, qPrintable(run.errLines.join(u'\n')));
        QVERIFY2(run.errLines.first().contains(messagePart), qPrintable(run.errLines.first()));
        QVERIFY2(looksPortuguese(run.errLines.first()), qPrintable(run.errLines.first()));
    }
    // Nothing created is left, and nothing read is changed (the input itself included).
    QCOMPARE(fingerprint(root.path()), inputsBefore);
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
