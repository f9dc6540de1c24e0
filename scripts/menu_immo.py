#!/usr/bin/env python3
"""Writes Menu/Immo.Men, the fixed-assets register's menu file, in the layout of Cg.Men
(menu_cg.py). The company parameters are named EntParImmo: "EntPar" in a menu is the shell's own
system parameters form."""
from menu_cg import write

HEADER = ["Immobilisations", "Immo", "Immobilisations", "Menu des Immobilisations"]

GROUPS = [
    ("Fichiers de Base", "[[C,Bleu]]", [
        ("Paramètres de l'Entreprise", "EntParImmo", "PI"),
        ("Plan Comptable des Immobilisations", "EntPCI", "PCI"),
        ("Natures d'Immobilisations", "EntNat", "NI"),
        ("Codes Analytiques", "EntAnaI", "CAI"),
    ]),
    ("Immobilisations", None, [
        ("Saisie des Immobilisations", "EntImo", "SI"),
        ("Liste des Immobilisations", "ListImo", "LI"),
        ("Export des Immobilisations vers un Tableur", "ImmoExcel", "EXI"),
    ]),
    ("Editions et Ecritures", None, [
        ("Tableau des Amortissements - Plus ou Moins Values - Ecritures", "EditImo", "TA"),
        ("Fiches et Plans d'Amortissement", "EdtPImo", "FPA"),
    ]),
    ("Fin d'Exercice", "[[C,Marron]]", [
        ("Ouverture d'un Nouvel Exercice", "OuvImo", "ONE"),
    ]),
]

if __name__ == "__main__":
    write("Immo.Men", HEADER, GROUPS)
