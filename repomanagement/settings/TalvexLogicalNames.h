#pragma once
// The logical names of descriptions worked out on their UTF-8 bytes, as the repository setting works them out on
// the text (GetValidLogicalName), for the passes and steps that name hundreds of thousands of descriptions.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The logical names of texts of ASCII bytes worked out on the bytes, as the repository setting works them out
// on the text (GetValidLogicalName): blanks trimmed, the character rules as one table, the pair rules left to
// right without rescanning, blanks trimmed, a last character the names may not end with dropped and all again.
// Nearly every description is such a text, and most are different, so that the way through a QString and back
// cost several times the reading. Not usable (Usable false) where a rule has a character beyond ASCII.
class TAsciiLogicalNames
{
public:
    TAsciiLogicalNames(const QString& AExclude, const QString& APairs, const QString& ANotEndWith)
    {
        for (const QString* rules : {&AExclude, &APairs, &ANotEndWith})
            for (QChar c : *rules)
                if (c.unicode() >= 0x80)
                    FUsable = false;
        for (int c = 0; c < 128; ++c) {
            char v = static_cast<char>(c);
            for (qsizetype i = 0; i + 3 <= AExclude.size(); i += 3)
                if (v == static_cast<char>(AExclude.at(i).unicode()))
                    v = static_cast<char>(AExclude.at(i + 1).unicode());
            FMap[c] = v;
        }
        for (qsizetype i = 0; i + 4 <= APairs.size(); i += 4)
            FPairs.push_back({static_cast<char>(APairs.at(i).unicode()), static_cast<char>(APairs.at(i + 1).unicode()),
                              static_cast<char>(APairs.at(i + 2).unicode())});
        for (QChar c : ANotEndWith)
            FNotEndWith.push_back(static_cast<char>(c.unicode()));
    }
    bool Usable() const { return FUsable; }
    // The name of AText into AName; false (AName undefined) where AText has a byte beyond ASCII.
    bool Name(std::string_view AText, std::string& AName)
    {
        if (!std::all_of(AText.begin(), AText.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
            return false;
        AName.assign(AText);
        for (;;) {
            Trim(AName);
            for (char& c : AName)
                c = FMap[static_cast<unsigned char>(c)];
            for (const auto& [a, b, into] : FPairs) {
                const size_t at = FindPair(AName, a, b);
                if (at == std::string::npos)
                    continue;
                FWork.assign(AName, 0, at);
                for (size_t i = at; i < AName.size();) {
                    if (i + 1 < AName.size() && AName[i] == a && AName[i + 1] == b) {
                        FWork += into;
                        i += 2;
                    } else {
                        FWork += AName[i++];
                    }
                }
                AName.swap(FWork);
            }
            Trim(AName);
            if (AName.size() > 1 && FNotEndWith.find(AName.back()) != std::string::npos) {
                AName.pop_back();
                continue;
            }
            return true;
        }
    }

private:
    // The blanks QString::trimmed takes away, as far as ASCII goes.
    static bool IsSpace(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }
    static void Trim(std::string& AText)
    {
        size_t e = AText.size();
        while (e > 0 && IsSpace(AText[e - 1]))
            --e;
        size_t b = 0;
        while (b < e && IsSpace(AText[b]))
            ++b;
        AText.erase(e);
        AText.erase(0, b);
    }
    static size_t FindPair(const std::string& AText, char A, char B)
    {
        for (size_t i = 0; i + 1 < AText.size(); ++i)
            if (AText[i] == A && AText[i + 1] == B)
                return i;
        return std::string::npos;
    }

    bool FUsable = true;
    char FMap[128];
    struct TPair
    {
        char A, B, Into;
    };
    std::vector<TPair> FPairs;
    std::string FNotEndWith;
    std::string FWork;
};

// The logical name of a description as the unique-name pass gives it before it looks for duplicates: the
// bytes of ASCII through TAsciiLogicalNames, any other through the repository setting. Its UTF-8 is what the
// entity objects store: null for an empty name (and for no description).
class TLogicalNameMaker
{
public:
    // Made from the open repository's rules.
    TLogicalNameMaker();
    // Whether the open repository's rules are still those it was made from.
    bool HasCurrentRules() const;
    void Make(std::string_view ADescription, QString& AName, QByteArray& AUtf8)
    {
        if (MakeBytes(ADescription, AName, AUtf8))
            AName = QString::fromLatin1(FWork.data(), static_cast<qsizetype>(FWork.size()));
    }
    // As Make, but where the name is of ASCII (true) only its bytes are given and AName is left null: the
    // name is those bytes as Latin-1, and most names are never needed as texts.
    bool MakeBytes(std::string_view ADescription, QString& AName, QByteArray& AUtf8)
    {
        if (FAscii.Usable() && FAscii.Name(ADescription, FWork)) {
            AName = QString();
            AUtf8 = FWork.empty() ? QByteArray() : QByteArray(FWork.data(), static_cast<qsizetype>(FWork.size()));
            return true;
        }
        ThroughSetting(ADescription, AName, AUtf8);
        return false;
    }

private:
    static void ThroughSetting(std::string_view ADescription, QString& AName, QByteArray& AUtf8);

    QString FExclude, FPairs, FNotEndWith;
    TAsciiLogicalNames FAscii;
    std::string FWork;
};
