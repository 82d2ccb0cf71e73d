#pragma once
// The language of a help or a usage message on the terminal: Ukrainian has Cyrillic and none of
// English's sentence words, English has no Cyrillic. The names of commands and options, their
// placeholders and file names are Latin in both.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace helplanguage {

/// The locales a test runs a program under: one outside uk*, one Ukrainian.
inline const char* const kLocales[] = {"C", "uk_UA.UTF-8"};

inline bool ukrainianLocale(const QString& locale) {
    return locale.startsWith(QStringLiteral("uk"));
}

/// The environment of a program started under `locale`, whatever the test's own.
inline QProcessEnvironment environment(const QString& locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SKORNA_TEXTS"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANG"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

struct Run {
    int status = -1;
    QString out, err;
};

inline Run run(const QString& program, const QStringList& args, const QString& locale) {
    QProcess p;
    p.setProcessEnvironment(environment(locale));
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

/// What is wrong with `text` as a text in one language (Ukrainian or English); empty when nothing.
inline QString problem(const QString& text, bool ukrainian) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    static const QRegularExpression englishWord(
        QStringLiteral("\\b(the|The|of|to|is|are|with|from|when|show|Show|default|Usage|Options|Commands|"
                       "Reads|Serves|Viewer|Unknown|Missing|Try|needs|takes|required|unknown)\\b"));
    if (!ukrainian) return text.contains(cyrillic) ? QStringLiteral("Cyrillic in English") : QString();
    if (!text.contains(cyrillic)) return QStringLiteral("no Cyrillic");
    const QRegularExpressionMatch m = englishWord.match(text);
    return m.hasMatch() ? QStringLiteral("English word '%1'").arg(m.captured(1)) : QString();
}

/// The column each of the first lines of a usage puts `program` at: the lines go on under the first.
inline QList<qsizetype> programColumns(const QString& help, const QString& program, int lines) {
    QList<qsizetype> columns;
    const QStringList all = help.split(QLatin1Char('\n'));
    for (int i = 0; i < lines && i < all.size(); ++i) columns << all[i].indexOf(program);
    return columns;
}

}  // namespace helplanguage
