/*
 * Tests the error module's global Err record and its handlers. These cover raising, capturing the
 * current exception into Err, passing an error through named links that extend its Source, and
 * showing the standard message. Message tests use a fake message box that records each text, icon
 * and caption; they split the text on CRLF and compare it line by line. init clears Err and the
 * last system error before every case. Catch blocks call CaptureCurrentException first, and only
 * then read Err or call MostrarErro.
 */
#include "errors/modErros.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "support/AppIdentity.h"

#include <QTest>

#include <QScopeGuard>

#include <cerrno>
#include <clocale>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace
{

// Fixed head line of every standard message; with extra text it moves to the third line, after the
// extra text and a blank line.
const QString kHead =
    u"Por favor, entre em contato com a Zarvela Informática e informe o erro ocorrido."_s;

// Raises from an own-code routine, then passes it through the given handler links.
void raiseThrough(std::int32_t number, const QString &source, const QString &description,
                  const QStringList &links)
{
    // Innermost body: raises the error, with the given source as the starting Source.
    const auto raise = [&] { Err.Raise(number, source, description); };
    std::function<void()> body = raise;
    // Each link wraps the body built so far, so the last link is the outermost handler and the
    // first link sits closest to the raise. For links {A.a, B.b, C.c} the call is C(B(A(raise))).
    // Every link must hold a dot, because parts[1] is read.
    for (const QString &link : links) {
        const QStringList parts = link.split(u'.');
        body = [body, parts] { modErros::PassOn(parts[0], parts[1], body); };
    }
    // Runs the outermost wrapper; the callers expect it to end by throwing.
    body();
}

} // namespace

class TestModErros : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so no case sees an error, source or system code left by an earlier
    // one.
    void init()
    {
        useAppIdentity();
        Err.Clear();
        platform::setLastSystemError(0);
    }

    // Each row gives the number and source of the raised error, optional extra text, and the exact
    // lines the box must show.
    void standardMessage_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("expectedLines");

        // A source of ZVPrelo is dropped (see the last check in standardMessage), so the origin is
        // only the showing routine.
        QTest::newRow("own code, one link")
            << 53 << u"ZVPrelo"_s << QString()
            << QStringList{kHead, QString(), u"Erro número: 53"_s, u"Descrição: 'falhou'"_s,
                           u"Origem: frmZVPrelo.Form_Load()"_s};
        // Any other source becomes the first origin line, and the showing routine follows on an
        // indented "<- " line.
        QTest::newRow("outside source heads the chain")
            << 5 << u"ZVRelatorios"_s << QString()
            << QStringList{kHead,
                           QString(),
                           u"Erro número: 5"_s,
                           u"Descrição: 'falhou'"_s,
                           u"Origem: ZVRelatorios"_s,
                           u"         <- frmZVPrelo.Form_Load()"_s};
        QTest::newRow("empty source stays as an empty first line")
            << 5 << QString() << QString()
            << QStringList{kHead,
                           QString(),
                           u"Erro número: 5"_s,
                           u"Descrição: 'falhou'"_s,
                           u"Origem: "_s,
                           u"         <- frmZVPrelo.Form_Load()"_s};
        // Negative numbers show their 32-bit pattern as eight hexadecimal digits, then two blanks
        // and the decimal value in parentheses; -1 gives 0xFFFFFFFF  (-1).
        QTest::newRow("negative number in hexadecimal")
            << -2147206461 << u"ZVPrelo"_s << QString()
            << QStringList{kHead, QString(), u"Erro número: 0x80043AC3  (-2147206461)"_s,
                           u"Descrição: 'falhou'"_s, u"Origem: frmZVPrelo.Form_Load()"_s};
        QTest::newRow("minus one")
            << -1 << u"ZVPrelo"_s << QString()
            << QStringList{kHead, QString(), u"Erro número: 0xFFFFFFFF  (-1)"_s,
                           u"Descrição: 'falhou'"_s, u"Origem: frmZVPrelo.Form_Load()"_s};
        QTest::newRow("extra text heads the message")
            << 13 << u"ZVPrelo"_s << u"Não foi possível gravar."_s
            << QStringList{u"Não foi possível gravar."_s,
                           QString(),
                           kHead,
                           QString(),
                           u"Erro número: 13"_s,
                           u"Descrição: 'falhou'"_s,
                           u"Origem: frmZVPrelo.Form_Load()"_s};
    }

    // Raises, captures, and shows from frmZVPrelo.Form_Load(). It then checks that exactly one box
    // appeared, that its lines match, that there is no trailing line break, and that the icon and
    // caption are right.
    void standardMessage()
    {
        QFETCH(int, number);
        QFETCH(QString, source);
        QFETCH(QString, extra);
        QFETCH(QStringList, expectedLines);

        // The fake records messages for the scope of this test instead of showing them.
        platform::ScopedMessageBoxFake boxes;
        try {
            Err.Raise(number, source, u"falhou"_s);
        } catch (...) {
            modErros::CaptureCurrentException();
            modErros::MostrarErro(u"frmZVPrelo"_s, u"Form_Load()"_s, extra);
        }
        QCOMPARE(boxes.messages().size(), 1);
        const platform::ShownMessage &shown = boxes.messages().first();
        QCOMPARE(shown.text.split(u"\r\n"_s), expectedLines);
        QVERIFY(!shown.text.endsWith(u'\n'));
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
        QCOMPARE(shown.caption, u"ZV Vadared ev Erudadaza"_s);
        QVERIFY(!shown.text.contains(u"Origem: ZVPrelo"_s)); // the application name is dropped
    }

    // The system's own text, translated by the C library; the "no text" case must not hang on
    // the English wording, so every case runs under a Brazilian locale too.
    void systemErrorForm_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("description");

        QTest::newRow("C: code with a text")
            << "C.UTF-8"_ba << quint32(ENOENT) << u"No such file or directory"_s;
        // A code the C library has no text for must give an empty description between the quotes.
        QTest::newRow("C: code without a text") << "C.UTF-8"_ba << quint32(987654) << QString();
        QTest::newRow("C: code 0") << "C.UTF-8"_ba << quint32(0) << u"Success"_s;
        QTest::newRow("pt_BR: code with a text")
            << "pt_BR.UTF-8"_ba << quint32(ENOENT) << u"Arquivo ou diretório inexistente"_s;
        QTest::newRow("pt_BR: code without a text")
            << "pt_BR.UTF-8"_ba << quint32(987654) << QString();
        QTest::newRow("pt_BR: code 0") << "pt_BR.UTF-8"_ba << quint32(0) << u"Sucesso"_s;
    }

    // The fourth argument selects the API form. The number shown is the last system error with its
    // C library text, not Err.Number. The origin is only the showing routine.
    void systemErrorForm()
    {
        QFETCH(QByteArray, locale);
        QFETCH(quint32, code);
        QFETCH(QString, description);

        // The build generates the Brazilian locale into its own folder.
        qputenv("LOCPATH", ZV_TEST_LOCALE_DIR);
        // The returned locale name is copied into a std::string because a later setlocale call may
        // overwrite the buffer it points to.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        QVERIFY2(std::setlocale(LC_ALL, locale.constData()), locale.constData());
        // Restores the previous locale on every exit, including an early return from a failed
        // comparison.
        const auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, previous.c_str()); });

        // An outside number and source are set to show that the API form ignores them.
        Err.Number = 75;
        Err.Source = u"ZVRelatorios"_s;
        platform::setLastSystemError(code);
        platform::ScopedMessageBoxFake boxes;
        modErros::MostrarErro(u"modFiles"_s, u"GetTempFile()"_s, QString(), true);

        const QStringList lines = boxes.messages().first().text.split(u"\r\n"_s);
        const QStringList expected{
            kHead, QString(), u"Erro de API número: "_s + QString::number(code),
            u"Descrição: '"_s + description + u"'"_s, u"Origem: modFiles.GetTempFile()"_s};
        QCOMPARE(lines, expected);
        QCOMPARE(Err.Source, u"ZVRelatorios"_s); // untouched in this form
    }

    // The raise's application-name source disappears, and the first link becomes the first Source
    // line. Showing the error from another routine then adds that routine as a final "<- " line.
    void passOnAddsOneLinePerLevel()
    {
        try {
            raiseThrough(429, u"ZVPrelo"_s, u"não criado"_s,
                         {u"modMotorRel.GetMotorRelApp()"_s, u"MotorRelHelper.OpenReport()"_s,
                          u"frmZVPrelo.ExibirRelMotor()"_s});
            QFAIL("pass-on must raise");
        } catch (...) {
            modErros::CaptureCurrentException();
        }
        QCOMPARE(Err.Number, 429);
        QCOMPARE(Err.Description, u"não criado"_s);
        QCOMPARE(Err.Source, u"modMotorRel.GetMotorRelApp()\r\n"
                             "         <- MotorRelHelper.OpenReport()\r\n"
                             "         <- frmZVPrelo.ExibirRelMotor()"_s);

        platform::ScopedMessageBoxFake boxes;
        modErros::MostrarErro(u"frmZVPrelo"_s, u"cmdVisualizar_Click()"_s);
        const QStringList lines = boxes.messages().first().text.split(u"\r\n"_s);
        // mid(4) skips the head line, the blank line, the number and the description.
        QCOMPARE(lines.mid(4), (QStringList{u"Origem: modMotorRel.GetMotorRelApp()"_s,
                                            u"         <- MotorRelHelper.OpenReport()"_s,
                                            u"         <- frmZVPrelo.ExibirRelMotor()"_s,
                                            u"         <- frmZVPrelo.cmdVisualizar_Click()"_s}));
    }

    // Help file and context survive the pass-on. A source other than the application name, here X,
    // stays as the first line.
    void passOnKeepsHelpData()
    {
        try {
            modErros::PassOn(u"m"_s, u"r()"_s,
                             [] { Err.Raise(7, u"X"_s, u"d"_s, u"ajuda.chm"_s, 42); });
        } catch (...) {
            modErros::CaptureCurrentException();
        }
        QCOMPARE(Err.HelpFile, u"ajuda.chm"_s);
        QCOMPARE(Err.HelpContext, 42);
        QCOMPARE(Err.Source, u"X\r\n         <- m.r()"_s);
    }

    // With true the handler shows the error and leaves Err as it was. With false it throws
    // ErrRaised, whose Source holds only the handler's routine.
    void tratarErroShowsOrRaises()
    {
        Err.Number = 53;
        Err.Source = u"ZVPrelo"_s;
        Err.Description = u"x"_s;
        {
            platform::ScopedMessageBoxFake boxes;
            modErros::TratarErro(true, u"modMotorRel"_s, u"debug_rel_DumpDados()"_s);
            QCOMPARE(boxes.messages().size(), 1);
        }
        QCOMPARE(Err.Number, 53); // still the current error after showing

        // Source is set back to the application name, so the raised Source is expected to be the
        // handler's routine alone.
        Err.Source = u"ZVPrelo"_s;
        bool raised = false;
        try {
            modErros::TratarErro(false, u"modFiles"_s, u"ArquivoExiste()"_s);
        } catch (const ErrRaised &e) {
            raised = true;
            QCOMPARE(e.err().Number, 53);
            QCOMPARE(e.err().Source, u"modFiles.ArquivoExiste()"_s);
        }
        QVERIFY(raised);
    }

    // GuardarErro copies all five fields aside; RestaurarErro copies them back and empties the
    // saved record.
    void saveAndRestore()
    {
        Err.Number = 91;
        Err.Description = u"d"_s;
        Err.Source = u"s"_s;
        Err.HelpFile = u"h"_s;
        Err.HelpContext = 3;
        modErros::GuardarErro();
        Err.Clear();
        modErros::RestaurarErro();
        QCOMPARE(Err.Number, 91);
        QCOMPARE(Err.Description, u"d"_s);
        QCOMPARE(Err.Source, u"s"_s);
        QCOMPARE(Err.HelpFile, u"h"_s);
        QCOMPARE(Err.HelpContext, 3);

        modErros::RestaurarErro(); // the record was emptied
        QCOMPARE(Err.Number, 0);
        QVERIFY(Err.Description.isEmpty());
        QVERIFY(Err.Source.isEmpty());
        QVERIFY(Err.HelpFile.isEmpty());
        QCOMPARE(Err.HelpContext, 0);
    }

    // The callback runs while the box is shown and records the pointer at that moment; the pointer
    // must already be back to Default then.
    void pointerIsResetBeforeTheBox()
    {
        platform::setMousePointer(platform::MousePointer::Hourglass);
        platform::MousePointer whileShown = platform::MousePointer::Hourglass;
        platform::ScopedMessageBoxFake boxes(
            [&](const platform::ShownMessage &) { whileShown = platform::mousePointer(); });
        Err.Source = u"ZVPrelo"_s;
        modErros::MostrarErro(u"frmZVPrelo"_s, u"Form_Load()"_s);
        QCOMPARE(whileShown, platform::MousePointer::Default);
    }

    // kind picks the exception thrown: 0 throws bad_alloc, which must become 7; 1 throws bad_cast,
    // giving 13; 2 throws another std exception, giving 5.
    void foreignFailuresBecomeErr_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::newRow("out of memory") << 0 << 7;
        QTest::newRow("bad cast") << 1 << 13;
        QTest::newRow("library exception") << 2 << 5;
    }

    void foreignFailuresBecomeErr()
    {
        QFETCH(int, kind);
        QFETCH(int, number);
        try {
            modErros::PassOn(u"modFiles"_s, u"CriarPastas()"_s, [kind] {
                if (kind == 0)
                    throw std::bad_alloc();
                if (kind == 1)
                    throw std::bad_cast();
                throw std::runtime_error("x");
            });
        } catch (...) {
            modErros::CaptureCurrentException();
        }
        QCOMPARE(Err.Number, number);
        QCOMPARE(Err.Source, u"modFiles.CriarPastas()"_s); // began with the application name
        QVERIFY(!Err.Description.isEmpty());
    }

    void swallowReturnsTheEmptyResult()
    {
        // RaiseOwn throws, so the lambda never returns normally; Swallow catches the error and
        // hands back the fallback -1.
        const int result = modErros::Swallow([]() -> int { modErros::RaiseOwn(5); }, -1);
        QCOMPARE(result, -1);
    }
};

QTEST_MAIN(TestModErros)
#include "tst_moderros.moc"
