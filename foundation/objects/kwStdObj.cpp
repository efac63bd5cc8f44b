/*
 * Raises list index errors, clones, moves and searches owning lists of sort-and-seek items, and
 * splits text at delimiter characters. Cloning and moving first compare the item classes of both
 * lists; cloning then builds items through CreateItem and AssignFrom, so a subclass's overrides
 * decide what is made and copied. The tokenizer keeps one record per delimiter still ahead,
 * nearest first: InitNew fills the records, TakeToken cuts the text up to the front one, and
 * Advance steps past it and files it again at its next occurrence.
 */
#include "objects/kwStdObj.h"

#include "utils/kwError.h"

// Last() on an empty list asks for index -1 and ends here with "List index out of bounds (-1); the
// list holds 0 items".
void ListIndexErrorKW(int AIndex, int ACount)
{
    throw Exception(QStringLiteral("List index out of bounds (%1); the list holds %2 items").arg(AIndex).arg(ACount));
}

// ---------------------------------------------------------------------------------------------------------
// Sort-and-seek items and lists

namespace {

// Being noreturn, it lets the bool and QString bodies below end without a return statement.
[[noreturn]] void AbstractCall(const char* AOperation)
{
    throw Exception(QStringLiteral("Abstract error: TSortAndSeekItemKW.%1 has no implementation in this class")
                        .arg(QLatin1StringView(AOperation)));
}

} // namespace

bool TSortAndSeekItemKW::IsSimilarTo(const TSortAndSeekItemKW*) const { AbstractCall("IsSimilarTo"); }

QString TSortAndSeekItemKW::GetLogicalName() const { AbstractCall("GetLogicalName"); }

QString TSortAndSeekItemKW::GetPhysicalName() const { AbstractCall("GetPhysicalName"); }

void TSortAndSeekItemKW::AssignFrom(const TSortAndSeekItemKW* AItem)
{
    Descending = AItem->Descending;
    SeekValue = AItem->SeekValue;
    Active = AItem->Active;
}

TSortAndSeekItemKW* TSortAndSeekItemKW::SearchSimilarItemInList(const TSortAndSeekItemListKW* AList) const
{
    const int idx = SearchIndexOfSimilarItemInList(AList);
    return idx >= 0 ? AList->GetItem(idx) : nullptr;
}

// The list's items are asked, with this item as the argument, so their override decides what
// counts as similar. An empty list gives -1 without any such call.
int TSortAndSeekItemKW::SearchIndexOfSimilarItemInList(const TSortAndSeekItemListKW* AList) const
{
    for (int i = 0; i < AList->Count(); ++i)
        if (AList->GetItem(i)->IsSimilarTo(this))
            return i;
    return -1;
}

TSortAndSeekItemKW* TSortAndSeekItemListKW::AddItemClonedFrom(const TSortAndSeekItemKW* AItem)
{
    // The list owns the new item before AssignFrom runs, so an exception there leaks nothing; the
    // item then stays in the list.
    TSortAndSeekItemKW* item = FItems.Items(FItems.Add(CreateItem()));
    item->AssignFrom(AItem);
    return item;
}

void TSortAndSeekItemListKW::CloneTo(TSortAndSeekItemListKW* ATargetList) const { CloneItemsTo(ATargetList, false); }

void TSortAndSeekItemListKW::CloneActiveItemsTo(TSortAndSeekItemListKW* ATargetList) const
{
    CloneItemsTo(ATargetList, true);
}

void TSortAndSeekItemListKW::CloneItemsTo(TSortAndSeekItemListKW* ATargetList, bool AActiveOnly) const
{
    // Checked ahead of Clear, so a target with another item class keeps its items.
    CheckTargetList(ATargetList);
    if (ATargetList == this)
        return; // clearing the target first would lose the very items to be cloned
    ATargetList->Clear();
    for (const TSortAndSeekItemKW* item : FItems)
        if (!AActiveOnly || item->Active)
            ATargetList->AddItemClonedFrom(item);
}

void TSortAndSeekItemListKW::MoveAllItemsTo(TSortAndSeekItemListKW* ATargetList)
{
    CheckTargetList(ATargetList);
    if (ATargetList == this)
        return;
    // With the room reserved first, Add cannot fail on memory halfway and leave items in two lists
    // that would both delete them.
    ATargetList->FItems.Reserve(ATargetList->Count() + Count());
    for (TSortAndSeekItemKW* item : FItems)
        ATargetList->FItems.Add(item);
    // The target owns the items now; passing true would delete them under it.
    FItems.Clear(false);
}

void TSortAndSeekItemListKW::SetAllItemsActive()
{
    for (TSortAndSeekItemKW* item : FItems)
        item->Active = true;
}

void TSortAndSeekItemListKW::SetAllItemsInActive()
{
    for (TSortAndSeekItemKW* item : FItems)
        item->Active = false;
}

void TSortAndSeekItemListKW::CheckTargetList(const TSortAndSeekItemListKW* ATargetList) const
{
    // The classes must match exactly: an item class derived from the other one is refused too.
    if (ATargetList->ItemClass() != ItemClass())
        SchemabankError(QStringLiteral("TSortAndSeekItemListKW: TargetList has not compatible items"));
}

// ---------------------------------------------------------------------------------------------------------
// String tokenizer

TStringTokenizerKW::TStringTokenizerKW(const QString& ADelimChars, bool AAllowEmptyToken)
{
    InitNew(QString(), ADelimChars, AAllowEmptyToken);
}

TStringTokenizerKW::TStringTokenizerKW(const QString& AString, const QString& ADelimChars, bool AAllowEmptyToken)
{
    InitNew(AString, ADelimChars, AAllowEmptyToken);
}

void TStringTokenizerKW::InitNew(const QString& AString, const QString& ADelimChars, bool AAllowEmptyToken)
{
    if (ADelimChars.isEmpty())
        SchemabankError(QStringLiteral("TStringTokenizerKW: at least one delimiter has to be definied"));
    // A character given twice would get two records at one position and yield phantom empty tokens.
    QString delims;
    for (QChar ch : ADelimChars)
        if (!delims.contains(ch))
            delims.append(ch);
    FDelimChars = delims;
    // Set before the text is loaded, because InitNew(AString) reads it to decide whether leading
    // delimiters are skipped.
    FSkipEmptyTokens = !AAllowEmptyToken;
    InitNew(AString);
}

void TStringTokenizerKW::InitNew(const QString& AString)
{
    FString = AString;
    FNextDelimiter.clear();
    FCurSourcePos = 1;
    FHasMoreTokens = !FString.isEmpty();
    // Each new record enters at the head with position 0; advancing once finds its first occurrence and
    // files it by position (or drops it), leaving the current position at 1.
    for (QChar ch : FDelimChars) {
        FNextDelimiter.insert(FNextDelimiter.begin(), TStringTokenizerDelimiterDataKW{ch, 0});
        Advance();
    }
    if (FSkipEmptyTokens)
        SkipEmpty(nullptr);
}

int TStringTokenizerKW::HeadPos() const
{
    // One past the end when no delimiter is ahead, so the last token runs to the end: in 'a,b' the
    // token b starts at 3, this gives 4, and the length is 1.
    return FNextDelimiter.empty() ? static_cast<int>(FString.size()) + 1 : FNextDelimiter.front().FPos;
}

// Moves past the nearest delimiter and keeps the records ordered. With ';' and ',' on 'a;b,c;d'
// the records are ';' at 2 and ',' at 4. Advancing sets the current position to 3 and finds the
// next ';' at 6, which is behind 4, so ',' becomes the front.
void TStringTokenizerKW::Advance()
{
    if (FNextDelimiter.empty()) {
        FCurSourcePos = static_cast<int>(FString.size()) + 1;
    } else {
        TStringTokenizerDelimiterDataKW head = FNextDelimiter.front();
        FCurSourcePos = head.FPos + 1;
        head.FPos = static_cast<int>(FString.indexOf(head.FDelimiter, FCurSourcePos - 1)) + 1;
        if (head.FPos == 0) {
            // No further occurrence, so the record is dropped and later calls need not search for
            // it again.
            FNextDelimiter.erase(FNextDelimiter.begin());
        } else if (FNextDelimiter.size() > 1 && head.FPos >= FNextDelimiter[1].FPos) {
            FNextDelimiter.erase(FNextDelimiter.begin());
            auto at = std::ranges::find_if(FNextDelimiter, [&](const auto& d) { return d.FPos >= head.FPos; });
            FNextDelimiter.insert(at, head);
        } else {
            FNextDelimiter.front().FPos = head.FPos;
        }
    }
    FHasMoreTokens = FString.size() >= FCurSourcePos;
}

void TStringTokenizerKW::SkipEmpty(QString* ADelimiters)
{
    // A delimiter right at the current position means an empty token. In 'a,,b' the position after
    // a is 3 and the next comma is also at 3, so it is passed and b starts at 4.
    while (FHasMoreTokens && !FNextDelimiter.empty() && FNextDelimiter.front().FPos == FCurSourcePos) {
        if (ADelimiters)
            ADelimiters->append(FNextDelimiter.front().FDelimiter);
        Advance();
    }
}

QString TStringTokenizerKW::TakeToken(QString* ADelimiter)
{
    if (ADelimiter)
        ADelimiter->clear();
    if (!FHasMoreTokens)
        return {};
    const int end = HeadPos();
    QString token = FString.mid(FCurSourcePos - 1, end - FCurSourcePos);
    // Read before Advance, which may put another delimiter at the front.
    if (ADelimiter && !FNextDelimiter.empty())
        ADelimiter->append(FNextDelimiter.front().FDelimiter);
    Advance();
    if (FSkipEmptyTokens)
        SkipEmpty(ADelimiter);
    return token;
}

QString TStringTokenizerKW::NextToken() { return TakeToken(nullptr); }

QString TStringTokenizerKW::NextToken(QString& ADelimiter) { return TakeToken(&ADelimiter); }

QString TStringTokenizerKW::NextToken(int ATokenIndexFromCurrent)
{
    for (int i = 1; i < ATokenIndexFromCurrent; ++i)
        SkipToken();
    // Skipping past the end is harmless: TakeToken returns an empty string and moves nothing.
    return NextToken();
}

void TStringTokenizerKW::SkipToken() { TakeToken(nullptr); }

void TStringTokenizerKW::SkipToken(QString& ADelimiter) { TakeToken(&ADelimiter); }

QString TStringTokenizerKW::LastToken()
{
    int start = 0;
    int end = 0;
    while (FHasMoreTokens) {
        // Both bounds are noted before SkipToken moves them. As positions are 1-based, a start of
        // 0 means that no token was left.
        start = FCurSourcePos;
        end = HeadPos();
        SkipToken();
    }
    return start > 0 ? FString.mid(start - 1, end - start) : QString();
}

int TStringTokenizerKW::TokenCounts() const
{
    // Counting runs on a copy restarted at position 1, which leaves this tokenizer where it is.
    TStringTokenizerKW counter(*this);
    counter.InitNew(FString);
    int count = 0;
    for (; counter.HasMoreTokens(); ++count)
        counter.SkipToken();
    return count;
}
