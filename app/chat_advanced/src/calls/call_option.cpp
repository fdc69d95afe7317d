/*
 * Keeps a call flag in step with the preferences and edits session descriptions so that Opus is
 * declared stereo. load and set share loaded_, so a set made before the first load is not
 * overwritten by the stored value. allowStereo works on the text alone and does not look at the
 * flag.
 */
#include "chat_advanced/src/calls/call_option.h"

#include "platform/src/preferences.h"

#include <QRegularExpression>

namespace velto {

void CallOption::load() {
    if (loaded_) return;
    loaded_ = true;
    on_.setValue(Preferences::instance().getBool(key_).value_or(false));
}

void CallOption::set(bool on) {
    loaded_ = true;
    on_.setValue(on);
    Preferences::instance().setBool(key_, on);
}

CallOption& CallStereo::option() {
    static CallOption stereo(QStringLiteral("velto_calls.stereo"));
    return stereo;
}

QString CallStereo::allowStereo(const QString& sdp) {
    static const QRegularExpression rtpmap(QStringLiteral("a=rtpmap:(\\d+) opus/48000/2"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch mapped = rtpmap.match(sdp);
    if (!mapped.hasMatch()) return sdp;
    // The payload type ties the two lines together: "a=rtpmap:111 opus/48000/2" gives "111", so
    // only "a=fmtp:111 ..." is edited.
    const QString type = mapped.captured(1);
    const QRegularExpression fmtp(QStringLiteral("a=fmtp:") + type + QStringLiteral(" ([^\\r\\n]*)"));
    const QRegularExpressionMatch found = fmtp.match(sdp);
    QString edited = sdp;
    if (!found.hasMatch()) {
        const QString line = mapped.captured(0);
        edited.replace(edited.indexOf(line), line.size(),
                       line + QStringLiteral("\r\na=fmtp:") + type + QStringLiteral(" stereo=1;sprop-stereo=1;useinbandfec=1;usedtx=0"));
        return edited;
    }
    QString parameters = found.captured(1);
    // Parameters already present keep their values, even stereo=0. The pattern wants the start or
    // a semicolon before the word, since a plain search would find "stereo=" inside
    // "sprop-stereo=".
    static const QRegularExpression stereo(QStringLiteral("(^|;)\\s*stereo="));
    if (!stereo.match(parameters).hasMatch()) parameters += QStringLiteral(";stereo=1");
    if (!parameters.contains(QLatin1String("sprop-stereo="))) parameters += QStringLiteral(";sprop-stereo=1");
    if (!parameters.contains(QLatin1String("useinbandfec="))) parameters += QStringLiteral(";useinbandfec=1");
    if (!parameters.contains(QLatin1String("usedtx="))) parameters += QStringLiteral(";usedtx=0");
    edited.replace(found.capturedStart(0), found.capturedLength(0), QStringLiteral("a=fmtp:") + type + QLatin1Char(' ') + parameters);
    return edited;
}

}  // namespace velto
