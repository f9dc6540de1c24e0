// The register's reference files on their screens: the fixed-asset chart of accounts (Pcimo),
// the asset natures (Nature) and the analytic codes (Anaimo), each kept through the one record
// screen loop and ended by the print of the whole file; and the choice of an analytic code.
#pragma once

#include <string>

namespace ky {

class ImmoData;
struct TitresAna;

// "ENTREE DU PLAN COMPTABLE IMMOBILISATION - Ecran Initial"; an empty number prints the chart.
void EntPcimo(ImmoData& d);
void EdtPcimo(ImmoData& d);

// The name of an account of the fixed-asset chart; false when the chart does not hold it.
bool NomComptePcimo(ImmoData& d, const std::string& numero, std::string& nom);
// The account proposed for `numero`: itself when the fixed-asset chart holds it, else the first
// account of the chart beginning with it once its trailing zeros are dropped, else nothing.
std::string ComptePcimoPropose(ImmoData& d, const std::string& numero);

// "ENTREE DES NATURES D'IMMOBILISATION": label, order number in progress, and, when the company
// posts its assets (`compta`), the five accounts checked against the chart. A nature that still
// has assets cannot be deleted.
void EntNature(ImmoData& d, bool compta);
void EdtNature(ImmoData& d, bool compta);

// "ENTREE DES CODES ANALYSES - Ecran Initial": the codes of each analytic title. Without titles
// it only says so.
void EntAnaimo(ImmoData& d, const TitresAna& t);
void EdtAnaimo(ImmoData& d, const TitresAna& t);
// The choice list of the codes whose key starts with `Cle` (the type as the caller writes it,
// "1 "), titled "Choix du Code " + T; the code chosen (6 characters), "" when none.
std::string ChoixAnaI(ImmoData& d, const std::string& Cle, const std::string& T);

}  // namespace ky
