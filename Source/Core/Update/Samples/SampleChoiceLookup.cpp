/*
 * Hands its worker exactly one search, submitted by the constructor, and the callback that search
 * returns is the result to be run.
 */
#include "Core/Update/Samples/SampleChoiceLookup.h"

namespace sarnik
{

SampleChoiceLookup::SampleChoiceLookup (Work searchWork)
    : worker (
          "Sarnik-SampleChoiceLookup",
          [] (Work& work, const std::function<bool()>& shouldStop) -> std::optional<Result>
          {
              auto result = work != nullptr ? work (shouldStop) : Result();
              // Calling an empty std::function throws, so an empty callback ends here as no
              // result.
              if (result == nullptr || shouldStop())
                  return std::nullopt;
              return result;
          },
          [] (Result&& result) { result(); })
{
    worker.submit (std::move (searchWork));
}

SampleChoiceLookup::~SampleChoiceLookup() = default;

} // namespace sarnik
