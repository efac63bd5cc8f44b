#pragma once
// The meta model of the ten security tables: their domains (three of them enumerations stored as one
// letter) and entities with keys and attribute links in the order the security entity classes address
// them. The build generates those classes from this model (talvex_secgen); an application adds it to
// its own meta model.
class TModelsmithKW;

// Adds the security domains and the ten security entities (keys and attribute links in the classes'
// order) to a model being built; an application calls it between its own domains and entities so that
// both stay in the meta model's name order.
void SecAddSecurityModel(TModelsmithKW& AModel);
