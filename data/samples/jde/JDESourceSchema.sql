-- The JD Edwards EnterpriseOne data-dictionary tables the extraction reads: F9210 (data items), F9202 (their
-- texts by language and system code) and F00165 (media objects: the glossary texts of data items under
-- object name GT92002, keyed "<data item>|||"). Columns the extraction does not read are kept where they
-- give the rows their real shape.
CREATE TABLE F9210 (
  FRDTAI VARCHAR(10) NOT NULL,   -- data item
  FRCLAS VARCHAR(10),            -- data item class
  FRDTAT VARCHAR(20),            -- data type
  FRDTAS NUMERIC(5),             -- size
  FRCDEC VARCHAR(2),             -- display decimals (text; blank when none)
  FRARRN NUMERIC(3),             -- array member number
  FROWDI VARCHAR(32),            -- alias
  PRIMARY KEY (FRDTAI)
);
CREATE TABLE F9202 (
  FRDTAI VARCHAR(10) NOT NULL,   -- data item
  FRLNGP VARCHAR(2),             -- language ("  ": the base language)
  FRSYR VARCHAR(4),              -- system code of a text override (blank: the item's own text)
  FRDSCR VARCHAR(40),            -- row description
  FRCH1 VARCHAR(40),             -- column title line 1
  FRCH2 VARCHAR(40)              -- column title line 2
);
CREATE TABLE F00165 (
  GDOBNM VARCHAR(10) NOT NULL,   -- object name
  GDTXKY VARCHAR(254) NOT NULL,  -- generic text key
  GDMOSEQN NUMERIC(5) NOT NULL,  -- sequence
  GDLNGP VARCHAR(2),             -- language
  GDGTITNM VARCHAR(254),         -- title
  GDTXVC BLOB,                   -- the text (often RTF, stored as UTF-16)
  PRIMARY KEY (GDOBNM, GDTXKY, GDMOSEQN)
);
