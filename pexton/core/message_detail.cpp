#include "pexton/core/message_detail.h"

#include <algorithm>

namespace pexton {

namespace {

constexpr std::u16string_view kDetectedSentence = u"detected that an event has been occurred.";
constexpr size_t kDetectorReach = 20;

std::u16string WithCrLf(std::u16string_view body) {
    std::u16string out;
    out.reserve(body.size() + body.size() / 8);
    for (char16_t c : body) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

}  // namespace

std::u16string ListBodyText(const CTrayTexts& texts, std::u16string_view body) {
    std::u16string text = WithCrLf(body);
    // The notice's phrases, the recorder's "DVR detected ..." line wherever
    // it stands among them.
    PhraseTable table = NoticeBodyTable(texts, body);
    const std::u16string& text1 = texts.Get("MESSAGE", "TEXT1");
    const size_t sentence = text.find(kDetectedSentence);
    const std::u16string word = text.substr(0, text.find(u' '));
    // A recorder that names itself otherwise is known only as the body's
    // first word: a longer name before the sentence would be cut in two.
    if (!text1.empty() && sentence < kDetectorReach && sentence == word.size() + 1 && word != u"DVR") {
        text.erase(0, word.size());
        table.emplace_back(u" " + std::u16string(kDetectedSentence), ReplacePhrases(text1, {{u"DVR", word}}));
    }
    return ReplacePhrases(text, table);
}

std::u16string MessageDetailText(const CTrayTexts& texts, const CEventMessage& record) {
    std::u16string d = texts.Get("NOTIFYDLG", "SUBJECT");
    d += record.m_displaySubject;
    d += u"\r\n\r\n";
    d += texts.Get("NOTIFYDLG", "FROM");
    d += record.m_from;
    d += u"\r\n\r\n";
    d += texts.Get("NOTIFYDLG", "MESSAGE");
    d += u"\r\n";
    d += ListBodyText(texts, record.m_body);
    d += u"\r\n";
    return d;
}

}  // namespace pexton
