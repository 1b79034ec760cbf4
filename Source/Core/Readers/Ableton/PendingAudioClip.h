#pragma once

// The record that carries one Live sample reference from the converter to the
// sample resolution: one converted audio clip, or one sample part of a Simpler
// or Sampler. The sample-reference fields are filled by readAbletonSampleRef;
// the clip fields after them by the audio clip conversion. All texts are copied
// exactly as the set has them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One warp marker as stored in the set; neither time is parsed. */
struct WarpMarkerText
{
    std::optional<std::string> beatTime;
    std::optional<std::string> secTime;
};

struct PendingAudioClip
{
    // Sample-reference fields, named after their keys in the finding texts.
    std::string ort;
    /** "alt", "neu" or "unbekannt". */
    std::string variante;
    std::optional<std::string> relativerPfad;
    std::optional<std::string> originalPfad;
    /** POSIX path built from the search hint; only when originalPfad is absent. */
    std::optional<std::string> suchhinweisPfad;
    /** Windows path decoded from the hex Data element; only when originalPfad is absent. */
    std::optional<std::string> dataPfad;
    std::optional<std::string> relativerPfadtyp;
    std::optional<std::string> typ;
    std::optional<std::string> packName;
    std::optional<std::string> packId;
    std::optional<std::string> originalGroesse;
    std::optional<std::string> originalPruefsumme;
    std::optional<std::string> suchGroesse;
    std::optional<std::string> suchPruefsumme;
    std::optional<std::string> suchPruefsummenlaenge;
    std::optional<std::string> letzteAenderung;
    std::optional<std::string> standardDauer;
    std::optional<std::string> standardSampleRate;
    /** "binaer_nicht_als_pfad_gedeutet" when the FileRef has a Data child, else "fehlt". */
    std::string data;
    std::string projektwurzel;

    // Clip fields.
    bool warped = false;
    bool pitched = false;
    std::string rate = "1";
    std::vector<WarpMarkerText> warpMarkers;
    /** "Arrangement" or "Scenes": the Project child that holds the clip. */
    std::string topElement;
    /** 0-based child positions from topElement down to the Clip element. */
    std::vector<std::uint64_t> indexPath;
};

} // namespace sarnik
