#pragma once

// The wire side of the written description: the page of figures the user chose
// to share, the request bodies for the description and the quota, the sender
// thread, the reply forms and the check that every number of a reply comes from
// the page.

#include "App/MusicDna/DnaExtraCards.h"
#include "App/MusicDna/DnaOverview.h"
#include "App/Service/ServiceCall.h"

#include <juce_core/juce_core.h>

#include <set>

namespace sarnik
{

/** The setting with the address of the description service; its quota is this plus "/left". */
inline constexpr const char* dnaSummaryAddressKey = "dna_summary_address";
inline const juce::String defaultDnaSummaryAddress = "https://api.example.invalid/sarnik/dna-summary";
inline constexpr int dnaSummaryTimeoutMs = 40000;
/** A longer reply is no JSON to us. */
inline constexpr size_t dnaSummaryBodyCap = 1024 * 1024;

struct DnaPageInputs
{
    std::vector<DnaExtraCard> extraCards;
    juce::String aboutMusic, aboutExplore;
    juce::StringArray projectNames;
};

struct DnaDescription
{
    juce::String headline;
    juce::StringArray paragraphs;
    juce::StringArray reasons;
};

struct DnaQuota
{
    std::int32_t leftToday = 0;
    bool known = false;
    juce::int64 resetsAt = 0;

    struct Now
    {
        std::int32_t leftToday = 0;
        bool known = false;
    };
    /** The count while it is known and the reset time lies ahead. */
    Now current (juce::int64 nowMs) const;
    /** The local reset time as 1:00 or 13:05; empty without a count. */
    juce::String resetTimeText() const;
};

struct NumberTokens
{
    std::set<juce::String> numbers;
    std::set<juce::String> percentNumbers;
};

struct DnaProjectNames
{
    juce::StringArray names;
    std::int64_t allCount = 0;
};

juce::var dnaSummaryRequestJson (const DnaOverview& overview, bool sampleNamesAllowed, const DnaPageInputs& inputs);
juce::String dnaSummaryRequestBody (const juce::var& page, const juce::String& languageCode, const juce::String& mode);
DnaProjectNames requestProjectNames (const std::vector<DnaSongRow>& rows);
juce::String requestCountLine (const DnaOverview& overview);

std::optional<DnaDescription> parseDnaDescription (const std::string& body);
bool descriptionNumbersKnown (const DnaDescription& description, const juce::var& page);
NumberTokens numberTokensOf (const juce::String& text);
/** Takes left_today and resets_at when both are usable; otherwise leaves the quota. */
void parseDnaQuota (DnaQuota& quota, const juce::var& reply);
void applyQuotaReply (DnaQuota& quota, const juce::var& reply, int requestGeneration, int currentGeneration);

/** The request to an address, with the token in the ingest header. */
ServiceRequest dnaSummaryRequestFor (const juce::String& address, const juce::String& body, const juce::String& token);

class DnaSummarySender
{
public:
    using Callback = std::function<void (int status, const std::string& body)>;

    /** Starts at once; the status and body reach the callback on the message thread. */
    DnaSummarySender (ServiceRequest request, std::unique_ptr<ServiceTransport> transport, Callback callback);
    /** Drops the answer and cancels the request; a request still running ends on its own. */
    ~DnaSummarySender();

    bool isRunning() const;

private:
    ServiceCall call;

    JUCE_DECLARE_NON_COPYABLE (DnaSummarySender)
};

} // namespace sarnik
