// One letter printed from the template table, its PDF file mailed to the account when the letters
// go by e-mail, and one movement of a letter's posting written to the interface buffer.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/pdf/courrier_pdf.h"
#include "ledger/letters/template/modele.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/mail/smtp.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr char kTitre[] = "Courriers Comptables";

void Boite(const std::string& texte) { BoiteMessage("Information", kTitre, texte, "Ok"); }

// The date and time of now, "DD/MM/YYYY" and "HH:MM:SS".
void Maintenant(std::string& date, std::string& heure) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d/%m/%Y", &tm);
  date = b;
  std::strftime(b, sizeof b, "%H:%M:%S", &tm);
  heure = b;
}

// Why the letter of the account in the Pc buffers cannot be mailed, "" when it can: the six
// lines of the type's mail file and the account's address are then filled.
std::string Coordonnees(CgData& d, std::vector<std::string>& lignes, std::string& adresse) {
  KyDec kd;
  RecordFileService rf;
  const std::string fichier = kd.DirEnt() + "Email" + Trim(d.buf.CODCOUR) + ".Txt";
  if (!rf.ExisteFichier(fichier)) {
    return fichier + "  Fichier des coordonnées du Compte EMail Inexistant"_cp;
  }
  const std::int16_t c = rf.OuvSeqI(fichier);
  while (c != 0 && !rf.FinFichSeq(c) && lignes.size() < 6) {
    std::string l;
    rf.LireFichSeq(c, l);
    lignes.push_back(l);
  }
  if (c != 0) rf.CloDonnee(c);
  if (lignes.size() < 6) {
    return fichier + "  Fichier des coordonnées du Compte EMail Incomplet (6 Lignes Attendues)"_cp;
  }
  const std::string compte = Trim(d.buf.NCPC);
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Compc), FitLeft(d.buf.NCPC, 10), d.NF(CgFile::Compc), trouve);
  if (!trouve) return "Compte " + compte + " Commentaire inexistant";
  std::string texte(KyNbCh::FRD(std::string_view(d.buf.TEXTECOMPC)));
  if (texte.empty()) return "Compte " + compte + " Commentaire Vide (Pas d'Adresse E-Mail)";
  adresse = TrimEnd(std::string_view(texte).substr(0, texte.find('\n')), ByteSet(" \r"));
  if (adresse.find('@') == std::string::npos) {
    return "Compte " + compte + "   " + adresse +
           " N'est pas une Adresse E-Mail Correcte (Pas de @)";
  }
  // One plain address: nothing that could add a recipient or a header.
  if (!mail::AdresseValide(adresse)) {
    return "Compte " + compte + "   " + adresse + " N'est pas une Adresse E-Mail Correcte";
  }
  return "";
}

}  // namespace

EnvoiCourrier ImpCour(CgData& d, bool Brut, bool Signale, bool ChoixMode, bool& Correct,
                      std::string& Erreur, int Copie, std::string* Motif,
                      const std::string& Sorties) {
  KyDec kd;
  KyImp imp;
  ContexteCourrier& cc = Courrier();
  PdfMailService* pdf = cc.EnvoiPdf ? &ServicePdfMail() : nullptr;
  std::string fichier;
  if (pdf) {
    std::string date, heure;
    Maintenant(date, heure);
    fichier = pdf->NomFichPdf(NomPdfCourrier(date, heure, d.buf.NCPC, Copie));
  }
  kd.NCE() = kTitre;
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.PasChoixMode = !ChoixMode, .Sorties = Sorties});
  cc.ModeImpCourant = "GS";
  bool toutes = true;  // every line of the letter was correct
  const TableModele& t = LignesModele();
  for (int i = 1; i <= NbLignesModele(); ++i) {
    std::string resultat;
    const std::string& ligne = t[static_cast<std::size_t>(i)];
    InterpLigne(d, ligne, Brut, true, false, resultat, Correct, Erreur);
    if (Correct) continue;
    toutes = false;
    if (Signale) {
      SystemFileService().Anomalie(ligne + " - Ligne de Courrier Incorrecte car @" + Erreur + "@ ",
                                   "EditionCourrier", true);
    }
  }
  imp.SautPage();
  imp.CloEdt(false);
  if (!pdf) return EnvoiCourrier::Aucun;
  const bool complet = pdf->CloPdf();
  if (!Correct && toutes) return EnvoiCourrier::Aucun;  // a template of no line: nothing to send
  std::string motif;
  if (fichier.empty() || !complet) {
    motif = "Compte " + Trim(d.buf.NCPC) + " : Fichier Pdf du Courrier non Ecrit";
  } else if (!Correct || !toutes) {
    // A letter with a faulty line is kept in its file for review, never mailed.
    motif = "Compte " + Trim(d.buf.NCPC) + " : Courrier non Envoyé, Ligne Incorrecte : "_cp +
            Erreur + " (Fichier " + fichier + ")";
  }
  std::vector<std::string> l;
  std::string adresse;
  if (motif.empty()) motif = Coordonnees(d, l, adresse);
  if (motif.empty()) {
    const mail::Resultat r =
        pdf->EnvoiMailPdf(l[0], l[1], l[2], l[3], adresse, l[0], l[4], l[5], fichier);
    if (r.Envoye()) return EnvoiCourrier::Envoye;
    motif = "Compte " + Trim(d.buf.NCPC) + " : Courrier non Envoyé : "_cp + r.message;
    SystemFileService().Anomalie(motif, "EditionCourrier", true);
  }
  // The same reason (the type's mail file missing) is shown once for the batch, not at each
  // account; the batch's summary names every letter not sent.
  std::vector<std::string>& montres = cc.MotifsMontres;
  if (std::find(montres.begin(), montres.end(), motif) == montres.end()) {
    montres.push_back(motif);
    Boite(motif);
  }
  if (Motif) *Motif = motif;
  return EnvoiCourrier::NonEnvoye;
}

std::string EnrTampCour(const std::string& Journal, const std::string& Compte,
                        const std::string& Colonne, const std::string& NomCompte,
                        const std::string& Piece, const std::string& Libelle, double Montant) {
  if (KyNbCh::Zero(Montant, 2)) return "";
  std::string ll = "[]";
  BracketListService().AdjQList(ll, Libelle);
  const TampEnrStatut s =
      EnrTampCG(Journal, Colonne, Courrier().DateCourrier, Compte, NomCompte, "", Piece, "", ll,
                Montant > 0 ? "D" : "C", std::fabs(Montant), "", "", "", "", " ");
  return s.Ok() ? std::string() : s.message + " : " + s.valeur;
}

}  // namespace ky
