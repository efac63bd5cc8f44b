-- Sample SAP R/3 source: a small sales and material dictionary read by the SQL extraction.
-- Loaded after SAPSourceSchema.sql into bin/Samples/SAPSample.db at build time. Rows that exist to
-- exercise one behaviour of the extraction say so in a comment at the end of the row.
-- Languages: E and D throughout, a few F rows that an E/D extraction leaves out.
-- KNVV has no foreign key to KNA1: the SAP rule sheet of the settings workbook can add it
-- (ChildTableName KNVV, ParentTableName KNA1, ChildFieldNames empty gives MANDT and KUNNR).
-- VBUP has no foreign key to its header: the extended generation looks for a parent with the key pattern
-- MANDT;VBELN_VA, finds VBAK and VBUK, and takes VBUK, the value table of the domain VBELN.

BEGIN TRANSACTION;

-- Domains
INSERT INTO DD01L VALUES ('MANDT','A','0000','CLNT','000003','000003','000000',' ',' ',' ','T000',' ');
INSERT INTO DD01L VALUES ('SPRAS','A','0000','LANG','000001','000001','000000',' ',' ',' ','T002',' ');
INSERT INTO DD01L VALUES ('BUKRS','A','0000','CHAR','000004','000004','000000',' ',' ',' ','T001',' ');
INSERT INTO DD01L VALUES ('LAND1','A','0000','CHAR','000003','000003','000000',' ',' ',' ','T005',' ');
INSERT INTO DD01L VALUES ('REGIO','A','0000','CHAR','000003','000003','000000',' ',' ',' ','T005S',' ');
INSERT INTO DD01L VALUES ('WAERS','A','0000','CUKY','000005','000005','000000',' ',' ',' ','TCURC',' ');
INSERT INTO DD01L VALUES ('MEINS','A','0000','UNIT','000003','000003','000000',' ',' ',' ','T006',' ');
INSERT INTO DD01L VALUES ('KUNNR','A','0000','CHAR','000010','000010','000000',' ',' ',' ','KNA1',' ');
INSERT INTO DD01L VALUES ('MATNR','A','0000','CHAR','000018','000018','000000',' ',' ',' ','MARA',' ');
INSERT INTO DD01L VALUES ('MTART','A','0000','CHAR','000004','000004','000000',' ',' ',' ','T134',' ');
INSERT INTO DD01L VALUES ('WERKS','A','0000','CHAR','000004','000004','000000',' ',' ',' ','T001W',' ');
INSERT INTO DD01L VALUES ('VKORG','A','0000','CHAR','000004','000004','000000',' ',' ',' ','TVKO',' ');
INSERT INTO DD01L VALUES ('VTWEG','A','0000','CHAR','000002','000002','000000',' ',' ',' ','TVTW',' ');
INSERT INTO DD01L VALUES ('SPART','A','0000','CHAR','000002','000002','000000',' ',' ',' ','TSPA',' ');
INSERT INTO DD01L VALUES ('AUART','A','0000','CHAR','000004','000004','000000',' ',' ',' ','TVAK',' ');
INSERT INTO DD01L VALUES ('PSTYV','A','0000','CHAR','000004','000004','000000',' ',' ',' ','TVPT',' ');
INSERT INTO DD01L VALUES ('ABGRU','A','0000','CHAR','000002','000002','000000',' ',' ',' ','TVAG',' ');
INSERT INTO DD01L VALUES ('KTOKD','A','0000','CHAR','000004','000004','000000',' ',' ',' ','T077D',' ');
INSERT INTO DD01L VALUES ('KSCHL','A','0000','CHAR','000004','000004','000000',' ',' ',' ','T685',' ');
INSERT INTO DD01L VALUES ('KAPPL','A','0000','CHAR','000002','000002','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('KVEWE','A','0000','CHAR','000001','000001','000000',' ',' ','X',' ',' ');
INSERT INTO DD01L VALUES ('VBELN','A','0000','CHAR','000010','000010','000000',' ',' ',' ','VBUK',' ');
INSERT INTO DD01L VALUES ('POSNR','A','0000','NUMC','000006','000006','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('PARVW','A','0000','CHAR','000002','000002','000000',' ',' ',' ','TPAR',' ');
INSERT INTO DD01L VALUES ('DATUM','A','0000','DATS','000008','000008','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('UZEIT','A','0000','TIMS','000006','000006','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('USNAM','A','0000','CHAR','000012','000012','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('TEXT35','A','0000','CHAR','000035','000035','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('TEXT40','A','0000','CHAR','000040','000040','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('TEXT20','A','0000','CHAR','000020','000020','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('PSTLZ','A','0000','CHAR','000010','000010','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('WERTV8','A','0000','CURR','000015','000015','000002',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('MENG13','A','0000','QUAN','000013','000013','000003',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('MENG15','A','0000','QUAN','000015','000015','000003',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('KBETR','A','0000','CURR','000011','000011','000002',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('STUNR','A','0000','NUMC','000003','000003','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('DZAEHK','A','0000','NUMC','000002','000002','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('KNUMH','A','0000','CHAR','000010','000010','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('KNUMV','A','0000','CHAR','000010','000010','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('ISOCD','A','0000','CHAR','000003','000003','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('LAISO','A','0000','CHAR','000002','000002','000000',' ',' ',' ',' ',' ');
INSERT INTO DD01L VALUES ('VBTYP','A','0000','CHAR','000001','000001','000000',' ',' ','X',' ',' ');
INSERT INTO DD01L VALUES ('STATV','A','0000','CHAR','000001','000001','000000',' ',' ','X',' ',' ');
INSERT INTO DD01L VALUES ('XFELD','A','0000','CHAR','000001','000001','000000',' ',' ','X',' ',' ');
INSERT INTO DD01L VALUES ('PRIO','A','0000','NUMC','000002','000002','000000',' ',' ','X',' ',' '); -- a fixed-value range: DOMVALUE_H is read but not stored
INSERT INTO DD01L VALUES ('ZZ_NULLVAL','A','0000','CHAR','000002','000002','000000',' ',' ','X',' ',' '); -- a fixed value whose low value is NULL is stored under the key <null>
INSERT INTO DD01L VALUES ('ZZ_DUPVAL','A','0000','CHAR','000010','000010','000000',' ',' ','X',' ',' '); -- colliding fixed-value keys: short ones retried as <key>, ten-character ones skipped
INSERT INTO DD01L VALUES ('ZZ_BADENT','A','0000','CHAR','000004','000004','000000',' ',' ',' ','ZZ_NOTAB',' '); -- a value table missing from the dictionary (checked after the table load)
INSERT INTO DD01L VALUES ('ZZ_NODOM','N','0000','CHAR','000012','000012','000000',' ',' ',' ',' ',' '); -- only an inactive version: not extracted
INSERT INTO DD01L VALUES ('ZZ_INACTIVE','N','0000','CHAR','000004','000004','000000',' ',' ',' ',' ',' '); -- inactive: not extracted

-- Domain texts
INSERT INTO DD01T VALUES ('MANDT','E','A','0000','Client (key field in client-specific tables)');
INSERT INTO DD01T VALUES ('MANDT','D','A','0000','Mandant (Schlüsselfeld in mandantenabhängigen Tabellen)');
INSERT INTO DD01T VALUES ('SPRAS','E','A','0000','Language Key');
INSERT INTO DD01T VALUES ('SPRAS','D','A','0000','Sprachenschlüssel');
INSERT INTO DD01T VALUES ('BUKRS','E','A','0000','Company code');
INSERT INTO DD01T VALUES ('BUKRS','D','A','0000','Buchungskreis');
INSERT INTO DD01T VALUES ('LAND1','E','A','0000','Country Key');
INSERT INTO DD01T VALUES ('LAND1','D','A','0000','Länderschlüssel');
INSERT INTO DD01T VALUES ('REGIO','E','A','0000','Region (State, Province, County)');
INSERT INTO DD01T VALUES ('REGIO','D','A','0000','Region (Bundesland, Provinz, Bezirk)');
INSERT INTO DD01T VALUES ('WAERS','E','A','0000','Currency key');
INSERT INTO DD01T VALUES ('WAERS','D','A','0000','Währungsschlüssel');
INSERT INTO DD01T VALUES ('MEINS','E','A','0000','Unit of Measure');
INSERT INTO DD01T VALUES ('MEINS','D','A','0000','Mengeneinheit');
INSERT INTO DD01T VALUES ('KUNNR','E','A','0000','Customer number');
INSERT INTO DD01T VALUES ('KUNNR','D','A','0000','Kundennummer');
INSERT INTO DD01T VALUES ('MATNR','E','A','0000','Material number');
INSERT INTO DD01T VALUES ('MATNR','D','A','0000','Materialnummer');
INSERT INTO DD01T VALUES ('MTART','E','A','0000','Material type');
INSERT INTO DD01T VALUES ('MTART','D','A','0000','Materialart');
INSERT INTO DD01T VALUES ('WERKS','E','A','0000','Plant');
INSERT INTO DD01T VALUES ('WERKS','D','A','0000','Werk');
INSERT INTO DD01T VALUES ('VKORG','E','A','0000','Sales organization');
INSERT INTO DD01T VALUES ('VKORG','D','A','0000','Verkaufsorganisation');
INSERT INTO DD01T VALUES ('VTWEG','E','A','0000','Distribution channel');
INSERT INTO DD01T VALUES ('VTWEG','D','A','0000','Vertriebsweg');
INSERT INTO DD01T VALUES ('SPART','E','A','0000','Division');
INSERT INTO DD01T VALUES ('SPART','D','A','0000','Sparte');
INSERT INTO DD01T VALUES ('AUART','E','A','0000','Sales document type');
INSERT INTO DD01T VALUES ('AUART','D','A','0000','Verkaufsbelegart');
INSERT INTO DD01T VALUES ('PSTYV','E','A','0000','Sales document item category');
INSERT INTO DD01T VALUES ('PSTYV','D','A','0000','Positionstyp Verkaufsbeleg');
INSERT INTO DD01T VALUES ('ABGRU','E','A','0000','Reason for rejection of quotations and sales orders');
INSERT INTO DD01T VALUES ('ABGRU','D','A','0000','Absagegrund');
INSERT INTO DD01T VALUES ('KTOKD','E','A','0000','Customer account group');
INSERT INTO DD01T VALUES ('KTOKD','D','A','0000','Kontengruppe Debitor');
INSERT INTO DD01T VALUES ('KSCHL','E','A','0000','Condition type');
INSERT INTO DD01T VALUES ('KSCHL','D','A','0000','Konditionsart');
INSERT INTO DD01T VALUES ('KAPPL','E','A','0000','Application');
INSERT INTO DD01T VALUES ('KAPPL','D','A','0000','Applikation');
INSERT INTO DD01T VALUES ('KVEWE','E','A','0000','Usage of the condition table');
INSERT INTO DD01T VALUES ('KVEWE','D','A','0000','Verwendung der Konditionstabelle');
INSERT INTO DD01T VALUES ('VBELN','E','A','0000','Sales and Distribution Document Number');
INSERT INTO DD01T VALUES ('VBELN','D','A','0000','Vertriebsbelegnummer');
INSERT INTO DD01T VALUES ('POSNR','E','A','0000','Item number of the SD document');
INSERT INTO DD01T VALUES ('POSNR','D','A','0000','Positionsnummer des Vertriebsbelegs');
INSERT INTO DD01T VALUES ('PARVW','E','A','0000','Partner function');
INSERT INTO DD01T VALUES ('PARVW','D','A','0000','Partnerrolle');
INSERT INTO DD01T VALUES ('DATUM','E','A','0000','Date');
INSERT INTO DD01T VALUES ('DATUM','D','A','0000','Datum');
INSERT INTO DD01T VALUES ('UZEIT','E','A','0000','Time');
INSERT INTO DD01T VALUES ('UZEIT','D','A','0000','Uhrzeit');
INSERT INTO DD01T VALUES ('USNAM','E','A','0000','User Name');
INSERT INTO DD01T VALUES ('USNAM','D','A','0000','Benutzername');
INSERT INTO DD01T VALUES ('TEXT35','E','A','0000','Text field length 35');
INSERT INTO DD01T VALUES ('TEXT35','D','A','0000','Textfeld Länge 35');
INSERT INTO DD01T VALUES ('TEXT40','E','A','0000','Text (40 Characters)');
INSERT INTO DD01T VALUES ('TEXT40','D','A','0000','Text (40 Zeichen)');
INSERT INTO DD01T VALUES ('TEXT20','E','A','0000','Text (20 characters)');
INSERT INTO DD01T VALUES ('TEXT20','D','A','0000','Text (20 Zeichen)');
INSERT INTO DD01T VALUES ('PSTLZ','E','A','0000','Postal Code');
INSERT INTO DD01T VALUES ('PSTLZ','D','A','0000','Postleitzahl');
INSERT INTO DD01T VALUES ('WERTV8','E','A','0000','Currency amount field, length 15');
INSERT INTO DD01T VALUES ('WERTV8','D','A','0000','Betragsfeld Länge 15');
INSERT INTO DD01T VALUES ('MENG13','E','A','0000','Quantity field, length 13');
INSERT INTO DD01T VALUES ('MENG13','D','A','0000','Mengenfeld Länge 13');
INSERT INTO DD01T VALUES ('MENG15','E','A','0000','Quantity field, length 15');
INSERT INTO DD01T VALUES ('MENG15','D','A','0000','Mengenfeld Länge 15');
INSERT INTO DD01T VALUES ('KBETR','E','A','0000','Rate (condition amount or percentage)');
INSERT INTO DD01T VALUES ('KBETR','D','A','0000','Konditionsbetrag oder -prozentsatz');
INSERT INTO DD01T VALUES ('STUNR','E','A','0000','Level number');
INSERT INTO DD01T VALUES ('STUNR','D','A','0000','Stufennummer');
INSERT INTO DD01T VALUES ('DZAEHK','E','A','0000','Condition counter');
INSERT INTO DD01T VALUES ('DZAEHK','D','A','0000','Stufenzähler');
INSERT INTO DD01T VALUES ('KNUMH','E','A','0000','Condition record number');
INSERT INTO DD01T VALUES ('KNUMH','D','A','0000','Nummer des Konditionssatzes');
INSERT INTO DD01T VALUES ('KNUMV','E','A','0000','Number of the document condition');
INSERT INTO DD01T VALUES ('KNUMV','D','A','0000','Nummer der Belegkondition');
INSERT INTO DD01T VALUES ('ISOCD','E','A','0000','ISO currency code');
INSERT INTO DD01T VALUES ('ISOCD','D','A','0000','ISO-Währungscode');
INSERT INTO DD01T VALUES ('LAISO','E','A','0000','2-character SAP language code');
INSERT INTO DD01T VALUES ('LAISO','D','A','0000','Zweistelliger SAP-Sprachenschlüssel');
INSERT INTO DD01T VALUES ('VBTYP','E','A','0000','SD document category');
INSERT INTO DD01T VALUES ('VBTYP','D','A','0000','Vertriebsbelegtyp');
INSERT INTO DD01T VALUES ('STATV','E','A','0000','Status of document or item');
INSERT INTO DD01T VALUES ('STATV','D','A','0000','Status eines Belegs oder einer Position');
INSERT INTO DD01T VALUES ('XFELD','E','A','0000','Checkbox');
INSERT INTO DD01T VALUES ('XFELD','D','A','0000','Ankreuzfeld');
INSERT INTO DD01T VALUES ('PRIO','E','A','0000','Delivery priority');
INSERT INTO DD01T VALUES ('PRIO','D','A','0000','Lieferpriorität');
INSERT INTO DD01T VALUES ('ZZ_NULLVAL','E','A','0000','Status with an initial value');
INSERT INTO DD01T VALUES ('ZZ_NULLVAL','D','A','0000','Status mit Initialwert');
INSERT INTO DD01T VALUES ('ZZ_DUPVAL','E','A','0000','Codes with colliding fixed values');
INSERT INTO DD01T VALUES ('ZZ_DUPVAL','D','A','0000','Codes mit doppelten Festwerten');
INSERT INTO DD01T VALUES ('ZZ_BADENT','E','A','0000','Value table that does not exist');
INSERT INTO DD01T VALUES ('ZZ_BADENT','D','A','0000','Wertetabelle existiert nicht');
INSERT INTO DD01T VALUES ('MANDT','F','A','0000','Mandant'); -- a language outside the extraction: not selected
INSERT INTO DD01T VALUES ('ZZ_NODOM','E','N','0000','Inactive domain'); -- inactive text: not selected

-- Fixed values of domains and their texts
INSERT INTO DD07L VALUES ('KVEWE','A','0001','0000','A',' ',' ');
INSERT INTO DD07L VALUES ('KVEWE','A','0002','0000','B',' ',' ');
INSERT INTO DD07L VALUES ('KVEWE','A','0003','0000','C',' ',' ');
INSERT INTO DD07L VALUES ('VBTYP','A','0001','0000','A',' ',' ');
INSERT INTO DD07L VALUES ('VBTYP','A','0002','0000','B',' ',' ');
INSERT INTO DD07L VALUES ('VBTYP','A','0003','0000','C',' ',' ');
INSERT INTO DD07L VALUES ('VBTYP','A','0004','0000','G',' ',' ');
INSERT INTO DD07L VALUES ('VBTYP','A','0005','0000','H',' ',' ');
INSERT INTO DD07L VALUES ('STATV','A','0001','0000',' ',' ',' ');
INSERT INTO DD07L VALUES ('STATV','A','0002','0000','A',' ',' ');
INSERT INTO DD07L VALUES ('STATV','A','0003','0000','B',' ',' ');
INSERT INTO DD07L VALUES ('STATV','A','0004','0000','C',' ',' ');
INSERT INTO DD07L VALUES ('XFELD','A','0001','0000','X',' ',' ');
INSERT INTO DD07L VALUES ('XFELD','A','0002','0000',' ',' ',' ');
INSERT INTO DD07L VALUES ('PRIO','A','0001','0000','01','99',' '); -- a range: DOMVALUE_H is not stored
INSERT INTO DD07L VALUES ('ZZ_NULLVAL','A','0001','0000',NULL,' ',' '); -- DOMVALUE_L NULL: stored under the key <null>
INSERT INTO DD07L VALUES ('ZZ_NULLVAL','A','0002','0000','01',' ',' ');
INSERT INTO DD07L VALUES ('ZZ_DUPVAL','A','0001','0000','A',' ',' ');
INSERT INTO DD07L VALUES ('ZZ_DUPVAL','A','0002','0000','A',' ',' '); -- collides with VALPOS 0001: retried as <A>
INSERT INTO DD07L VALUES ('ZZ_DUPVAL','A','0003','0000','LONGCODE10',' ',' ');
INSERT INTO DD07L VALUES ('ZZ_DUPVAL','A','0004','0000','LONGCODE10',' ',' '); -- collides with VALPOS 0003 and is ten characters long: skipped
INSERT INTO DD07T VALUES ('KVEWE','E','A','0001','0000','Pricing','A');
INSERT INTO DD07T VALUES ('KVEWE','D','A','0001','0000','Preisfindung','A');
INSERT INTO DD07T VALUES ('KVEWE','E','A','0002','0000','Output','B');
INSERT INTO DD07T VALUES ('KVEWE','D','A','0002','0000','Nachrichtenfindung','B');
INSERT INTO DD07T VALUES ('KVEWE','E','A','0003','0000','Account determination','C');
INSERT INTO DD07T VALUES ('KVEWE','D','A','0003','0000','Kontenfindung','C');
INSERT INTO DD07T VALUES ('VBTYP','E','A','0001','0000','Inquiry','A');
INSERT INTO DD07T VALUES ('VBTYP','D','A','0001','0000','Anfrage','A');
INSERT INTO DD07T VALUES ('VBTYP','E','A','0002','0000','Quotation','B');
INSERT INTO DD07T VALUES ('VBTYP','D','A','0002','0000','Angebot','B');
INSERT INTO DD07T VALUES ('VBTYP','E','A','0003','0000','Order','C');
INSERT INTO DD07T VALUES ('VBTYP','D','A','0003','0000','Auftrag','C');
INSERT INTO DD07T VALUES ('VBTYP','E','A','0004','0000','Contract','G');
INSERT INTO DD07T VALUES ('VBTYP','D','A','0004','0000','Kontrakt','G');
INSERT INTO DD07T VALUES ('VBTYP','E','A','0005','0000','Returns','H');
INSERT INTO DD07T VALUES ('VBTYP','D','A','0005','0000','Retoure','H');
INSERT INTO DD07T VALUES ('STATV','E','A','0001','0000','Not relevant',' ');
INSERT INTO DD07T VALUES ('STATV','D','A','0001','0000','Nicht relevant',' ');
INSERT INTO DD07T VALUES ('STATV','E','A','0002','0000','Not yet processed','A');
INSERT INTO DD07T VALUES ('STATV','D','A','0002','0000','Nicht bearbeitet','A');
INSERT INTO DD07T VALUES ('STATV','E','A','0003','0000','Partially processed','B');
INSERT INTO DD07T VALUES ('STATV','D','A','0003','0000','Teilweise bearbeitet','B');
INSERT INTO DD07T VALUES ('STATV','E','A','0004','0000','Completely processed','C');
INSERT INTO DD07T VALUES ('STATV','D','A','0004','0000','Vollständig bearbeitet','C');
INSERT INTO DD07T VALUES ('XFELD','E','A','0001','0000','Yes','X');
INSERT INTO DD07T VALUES ('XFELD','D','A','0001','0000','Ja','X');
INSERT INTO DD07T VALUES ('XFELD','E','A','0002','0000','No',' ');
INSERT INTO DD07T VALUES ('XFELD','D','A','0002','0000','Nein',' ');
INSERT INTO DD07T VALUES ('PRIO','E','A','0001','0000','Priority range','01');
INSERT INTO DD07T VALUES ('PRIO','D','A','0001','0000','Prioritätsbereich','01');
INSERT INTO DD07T VALUES ('ZZ_NULLVAL','E','A','0001','0000','Initial (NULL in the database)',NULL);
INSERT INTO DD07T VALUES ('ZZ_NULLVAL','D','A','0001','0000','Initial (NULL in der Datenbank)',NULL);
INSERT INTO DD07T VALUES ('ZZ_NULLVAL','E','A','0002','0000','Released','01');
INSERT INTO DD07T VALUES ('ZZ_NULLVAL','D','A','0002','0000','Freigegeben','01');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','E','A','0001','0000','First A','A');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','D','A','0001','0000','Erstes A','A');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','E','A','0002','0000','Second A (key collides, retried as <A>)','A');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','D','A','0002','0000','Zweites A (Schlüssel doppelt)','A');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','E','A','0003','0000','Ten characters','LONGCODE10');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','D','A','0003','0000','Zehn Zeichen','LONGCODE10');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','E','A','0004','0000','Ten characters again (collides, skipped)','LONGCODE10');
INSERT INTO DD07T VALUES ('ZZ_DUPVAL','D','A','0004','0000','Nochmals zehn Zeichen','LONGCODE10');
INSERT INTO DD07L VALUES ('ZZ_INACTIVE','N','0001','0000','Z',' ',' '); -- value of an inactive domain: not selected

-- Data elements
INSERT INTO DD04L VALUES ('MANDT','A','0000','MANDT',' ','20','10','20','40','CLNT','000003','000000');
INSERT INTO DD04L VALUES ('SPRAS','A','0000','SPRAS',' ','20','10','20','40','LANG','000001','000000');
INSERT INTO DD04L VALUES ('BUKRS','A','0000','BUKRS',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('LAND1','A','0000','LAND1',' ','20','10','20','40','CHAR','000003','000000');
INSERT INTO DD04L VALUES ('LAND1_GP','A','0000','LAND1',' ','20','10','20','40','CHAR','000003','000000');
INSERT INTO DD04L VALUES ('REGIO','A','0000','REGIO',' ','20','10','20','40','CHAR','000003','000000');
INSERT INTO DD04L VALUES ('WAERS','A','0000','WAERS',' ','20','10','20','40','CUKY','000005','000000');
INSERT INTO DD04L VALUES ('WAERK','A','0000','WAERS',' ','20','10','20','40','CUKY','000005','000000');
INSERT INTO DD04L VALUES ('MEINS','A','0000','MEINS',' ','20','10','20','40','UNIT','000003','000000');
INSERT INTO DD04L VALUES ('VRKME','A','0000','MEINS',' ','20','10','20','40','UNIT','000003','000000');
INSERT INTO DD04L VALUES ('GEWEI','A','0000','MEINS',' ','20','10','20','40','UNIT','000003','000000');
INSERT INTO DD04L VALUES ('MSEHI','A','0000','MEINS',' ','20','10','20','40','UNIT','000003','000000');
INSERT INTO DD04L VALUES ('KUNNR','A','0000','KUNNR',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('KUNAG','A','0000','KUNNR',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('MATNR','A','0000','MATNR',' ','20','10','20','40','CHAR','000018','000000');
INSERT INTO DD04L VALUES ('MTART','A','0000','MTART',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('WERKS_D','A','0000','WERKS',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('WERKS_EXT','A','0000','WERKS',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('VKORG','A','0000','VKORG',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('VTWEG','A','0000','VTWEG',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('SPART','A','0000','SPART',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('AUART','A','0000','AUART',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('PSTYV','A','0000','PSTYV',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('ABGRU_VA','A','0000','ABGRU',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('KTOKD','A','0000','KTOKD',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('KSCHL','A','0000','KSCHL',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('KAPPL','A','0000','KAPPL',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('KVEWE','A','0000','KVEWE',' ','20','10','20','40','CHAR','000001','000000');
INSERT INTO DD04L VALUES ('VBELN_VA','A','0000','VBELN',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('POSNR_VA','A','0000','POSNR',' ','20','10','20','40','NUMC','000006','000000');
INSERT INTO DD04L VALUES ('PARVW','A','0000','PARVW',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('ERDAT','A','0000','DATUM',' ','20','10','20','40','DATS','000008','000000');
INSERT INTO DD04L VALUES ('ERSDA','A','0000','DATUM',' ','20','10','20','40','DATS','000008','000000');
INSERT INTO DD04L VALUES ('ERZET','A','0000','UZEIT',' ','20','10','20','40','TIMS','000006','000000');
INSERT INTO DD04L VALUES ('ERNAM','A','0000','USNAM',' ','20','10','20','40','CHAR','000012','000000');
INSERT INTO DD04L VALUES ('KDATB','A','0000','DATUM',' ','20','10','20','40','DATS','000008','000000');
INSERT INTO DD04L VALUES ('KDATE','A','0000','DATUM',' ','20','10','20','40','DATS','000008','000000');
INSERT INTO DD04L VALUES ('NAME1_GP','A','0000','TEXT35',' ','20','10','20','40','CHAR','000035','000000');
INSERT INTO DD04L VALUES ('ORT01_GP','A','0000','TEXT35',' ','20','10','20','40','CHAR','000035','000000');
INSERT INTO DD04L VALUES ('PSTLZ','A','0000','PSTLZ',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('BUTXT','A','0000','TEXT35',' ','20','10','20','40','CHAR','000035','000000');
INSERT INTO DD04L VALUES ('MAKTX','A','0000','TEXT40',' ','20','10','20','40','CHAR','000040','000000');
INSERT INTO DD04L VALUES ('MAKTG','A','0000','TEXT40',' ','20','10','20','40','CHAR','000040','000000');
INSERT INTO DD04L VALUES ('NAME1','A','0000','TEXT35',' ','20','10','20','40','CHAR','000035','000000');
INSERT INTO DD04L VALUES ('VTXTK','A','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000');
INSERT INTO DD04L VALUES ('LANDX','A','0000','TEXT35',' ','20','10','20','40','CHAR','000035','000000');
INSERT INTO DD04L VALUES ('NETWR_AK','A','0000','WERTV8',' ','20','10','20','40','CURR','000015','000002');
INSERT INTO DD04L VALUES ('NETWR_AP','A','0000','WERTV8',' ','20','10','20','40','CURR','000015','000002');
INSERT INTO DD04L VALUES ('KWMENG','A','0000','MENG15',' ','20','10','20','40','QUAN','000015','000003');
INSERT INTO DD04L VALUES ('BRGEW','A','0000','MENG13',' ','20','10','20','40','QUAN','000013','000003');
INSERT INTO DD04L VALUES ('NTGEW','A','0000','MENG13',' ','20','10','20','40','QUAN','000013','000003');
INSERT INTO DD04L VALUES ('KBETR','A','0000','KBETR',' ','20','10','20','40','CURR','000011','000002');
INSERT INTO DD04L VALUES ('STUNR','A','0000','STUNR',' ','20','10','20','40','NUMC','000003','000000');
INSERT INTO DD04L VALUES ('DZAEHK','A','0000','DZAEHK',' ','20','10','20','40','NUMC','000002','000000');
INSERT INTO DD04L VALUES ('KNUMH','A','0000','KNUMH',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('KNUMV','A','0000','KNUMV',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('KPOSN','A','0000','POSNR',' ','20','10','20','40','NUMC','000006','000000');
INSERT INTO DD04L VALUES ('ISOCD','A','0000','ISOCD',' ','20','10','20','40','CHAR','000003','000000');
INSERT INTO DD04L VALUES ('LAISO','A','0000','LAISO',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('VBTYP','A','0000','VBTYP',' ','20','10','20','40','CHAR','000001','000000');
INSERT INTO DD04L VALUES ('GBSTA','A','0000','STATV',' ','20','10','20','40','CHAR','000001','000000');
INSERT INTO DD04L VALUES ('LFSTA','A','0000','STATV',' ','20','10','20','40','CHAR','000001','000000');
INSERT INTO DD04L VALUES ('LPRIO','A','0000','PRIO',' ','20','10','20','40','NUMC','000002','000000');
INSERT INTO DD04L VALUES ('LOEVM','A','0000','XFELD',' ','20','10','20','40','CHAR','000001','000000');
INSERT INTO DD04L VALUES ('ZZ_STATUS','A','0000','ZZ_NULLVAL',' ','20','10','20','40','CHAR','000002','000000');
INSERT INTO DD04L VALUES ('ZZ_CODE','A','0000','ZZ_DUPVAL',' ','20','10','20','40','CHAR','000010','000000');
INSERT INTO DD04L VALUES ('ZZ_BADENT','A','0000','ZZ_BADENT',' ','20','10','20','40','CHAR','000004','000000');
INSERT INTO DD04L VALUES ('ZZ_LTXT20','A','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000'); -- DD04T text rule: SCRTEXT_L of exactly 20 characters becomes the short text
INSERT INTO DD04L VALUES ('ZZ_LTXT21','A','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000'); -- DD04T text rule: SCRTEXT_L of 21 characters is passed over for SCRTEXT_M
INSERT INTO DD04L VALUES ('ZZ_ONLYS','A','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000'); -- DD04T text rule: only SCRTEXT_S is filled
INSERT INTO DD04L VALUES ('ZZ_NOTEXT','A','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000'); -- DD04T text rule: all four texts blank, the short text is the data element name
INSERT INTO DD04L VALUES ('ZZ_GENDOM','A','0000',' ',' ','20','10','20','40','CHAR','000012','000000'); -- no domain (DOMNAME blank): a generic domain is built from DATATYPE, LENG and DECIMALS
INSERT INTO DD04L VALUES ('ZZ_MISSDOM','A','0000','ZZ_NODOM',' ','20','10','20','40','CHAR','000012','000000'); -- its domain exists only inactive: the insert is repaired with a generic domain and retried
INSERT INTO DD04L VALUES ('ZZ_NO_DE','N','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000'); -- only an inactive version: the field MARA-ZZOLDDE names a data element the extraction does not load
INSERT INTO DD04L VALUES ('ZZ_UNUSED','A','0000','TEXT20',' ','20','10','20','40','CHAR','000020','000000'); -- used by no active field: not selected

-- Data element texts
INSERT INTO DD04T VALUES ('MANDT','E','A','0000','Client','Client','Client','Client','Client');
INSERT INTO DD04T VALUES ('MANDT','D','A','0000','Mandant','Mandant','Mandant','Mandant','Mandant');
INSERT INTO DD04T VALUES ('SPRAS','E','A','0000','Language Key','Language Key','Language','Language','Language Key');
INSERT INTO DD04T VALUES ('SPRAS','D','A','0000','Sprachenschlüssel','Sprachenschlüssel','Sprache','Sprache','Sprachenschlüssel');
INSERT INTO DD04T VALUES ('BUKRS','E','A','0000','Company Code','Company Code','CoCd','Company Code','Company Code');
INSERT INTO DD04T VALUES ('BUKRS','D','A','0000','Buchungskreis','Buchungskreis','BuKr','Buchungskreis','Buchungskreis');
INSERT INTO DD04T VALUES ('LAND1','E','A','0000','Country Key','Country Key','Country','Country','Country Key');
INSERT INTO DD04T VALUES ('LAND1','D','A','0000','Länderschlüssel','Länderschlüssel','Land','Land','Länderschlüssel');
INSERT INTO DD04T VALUES ('LAND1_GP','E','A','0000','Country Key','Country','Country','Country','Country');
INSERT INTO DD04T VALUES ('LAND1_GP','D','A','0000','Länderschlüssel','Land','Land','Land','Land');
INSERT INTO DD04T VALUES ('REGIO','E','A','0000','Region (State, Province, County)','Region','Region','Region','Region');
INSERT INTO DD04T VALUES ('REGIO','D','A','0000','Region (Bundesland, Provinz)','Region','Region','Region','Region');
INSERT INTO DD04T VALUES ('WAERS','E','A','0000','Currency Key','Currency','Currency','Currency','Currency');
INSERT INTO DD04T VALUES ('WAERS','D','A','0000','Währungsschlüssel','Währung','Währung','Währung','Währung');
INSERT INTO DD04T VALUES ('WAERK','E','A','0000','SD Document Currency','Document Currency','Doc. Cur.','Document Currency','Document Currency');
INSERT INTO DD04T VALUES ('WAERK','D','A','0000','Währung des Vertriebsbelegs','Belegwährung','Belegwähr','Belegwährung','Belegwährung');
INSERT INTO DD04T VALUES ('MEINS','E','A','0000','Base Unit of Measure','Base Unit of Measure','Base Unit','Base Unit','Base Unit of Measure');
INSERT INTO DD04T VALUES ('MEINS','D','A','0000','Basismengeneinheit','Basismengeneinheit','BasisME','Basismengeneinheit','Basismengeneinheit');
INSERT INTO DD04T VALUES ('VRKME','E','A','0000','Sales unit','Sales unit','Sales unit','Sales unit','Sales unit');
INSERT INTO DD04T VALUES ('VRKME','D','A','0000','Verkaufsmengeneinheit','Verkaufsmengeneinheit','VME','Verkaufsmengeneinh.','Verkaufsmengeneinheit');
INSERT INTO DD04T VALUES ('GEWEI','E','A','0000','Weight Unit','Weight unit','Unit','Weight unit','Weight unit');
INSERT INTO DD04T VALUES ('GEWEI','D','A','0000','Gewichtseinheit','Gewichtseinheit','GewEinh','Gewichtseinheit','Gewichtseinheit');
INSERT INTO DD04T VALUES ('MSEHI','E','A','0000','Unit of Measurement','Unit of Measurement','Unit','Unit','Unit of Measurement');
INSERT INTO DD04T VALUES ('MSEHI','D','A','0000','Maßeinheit','Maßeinheit','Einheit','Maßeinheit','Maßeinheit');
INSERT INTO DD04T VALUES ('KUNNR','E','A','0000','Customer Number','Customer','Customer','Customer','Customer');
INSERT INTO DD04T VALUES ('KUNNR','D','A','0000','Debitorennummer','Debitor','Debitor','Debitor','Debitor');
INSERT INTO DD04T VALUES ('KUNAG','E','A','0000','Sold-to party','Sold-To Party','Sold-to','Sold-to party','Sold-To Party');
INSERT INTO DD04T VALUES ('KUNAG','D','A','0000','Auftraggeber','Auftraggeber','Auftragg.','Auftraggeber','Auftraggeber');
INSERT INTO DD04T VALUES ('MATNR','E','A','0000','Material Number','Material','Material','Material','Material');
INSERT INTO DD04T VALUES ('MATNR','D','A','0000','Materialnummer','Material','Material','Material','Material');
INSERT INTO DD04T VALUES ('MTART','E','A','0000','Material Type','Material Type','Mat. Type','Material Type','Material Type');
INSERT INTO DD04T VALUES ('MTART','D','A','0000','Materialart','Materialart','MArt','Materialart','Materialart');
INSERT INTO DD04T VALUES ('WERKS_D','E','A','0000','Plant','Plant','Plant','Plant','Plant');
INSERT INTO DD04T VALUES ('WERKS_D','D','A','0000','Werk','Werk','Werk','Werk','Werk');
INSERT INTO DD04T VALUES ('WERKS_EXT','E','A','0000','Plant (Own or External)','Plant','Plant','Plant','Plant');
INSERT INTO DD04T VALUES ('WERKS_EXT','D','A','0000','Werk (eigen oder extern)','Werk','Werk','Werk','Werk');
INSERT INTO DD04T VALUES ('VKORG','E','A','0000','Sales Organization','Sales Organization','SOrg.','Sales Org.','Sales Organization');
INSERT INTO DD04T VALUES ('VKORG','D','A','0000','Verkaufsorganisation','Verkaufsorganisation','VkOrg','Verkaufsorg.','Verkaufsorganisation');
INSERT INTO DD04T VALUES ('VTWEG','E','A','0000','Distribution Channel','Distribution Channel','DChl','Distr. Channel','Distribution Channel');
INSERT INTO DD04T VALUES ('VTWEG','D','A','0000','Vertriebsweg','Vertriebsweg','VWeg','Vertriebsweg','Vertriebsweg');
INSERT INTO DD04T VALUES ('SPART','E','A','0000','Division','Division','Dv','Division','Division');
INSERT INTO DD04T VALUES ('SPART','D','A','0000','Sparte','Sparte','Sp','Sparte','Sparte');
INSERT INTO DD04T VALUES ('AUART','E','A','0000','Sales Document Type','Sales Document Type','SaTy','Sales Doc. Type','Sales Document Type');
INSERT INTO DD04T VALUES ('AUART','D','A','0000','Verkaufsbelegart','Verkaufsbelegart','VArt','Verkaufsbelegart','Verkaufsbelegart');
INSERT INTO DD04T VALUES ('PSTYV','E','A','0000','Sales document item category','Item Category','ItCa','Item category','Item Category');
INSERT INTO DD04T VALUES ('PSTYV','D','A','0000','Positionstyp Verkaufsbeleg','Positionstyp','PTyp','Positionstyp','Positionstyp');
INSERT INTO DD04T VALUES ('ABGRU_VA','E','A','0000','Reason for rejection of quotations and sales orders','Reason for rejection','Rej.','Rejection reason','Reason for rejection');
INSERT INTO DD04T VALUES ('ABGRU_VA','D','A','0000','Absagegrund','Absagegrund','Absg','Absagegrund','Absagegrund');
INSERT INTO DD04T VALUES ('KTOKD','E','A','0000','Customer Account Group','Account Group','Acct Group','Account Group','Account Group');
INSERT INTO DD04T VALUES ('KTOKD','D','A','0000','Kontengruppe Debitor','Kontengruppe','KtoGr','Kontengruppe','Kontengruppe');
INSERT INTO DD04T VALUES ('KSCHL','E','A','0000','Condition Type','Condition Type','CnTy','Condition Type','Condition Type');
INSERT INTO DD04T VALUES ('KSCHL','D','A','0000','Konditionsart','Konditionsart','KArt','Konditionsart','Konditionsart');
INSERT INTO DD04T VALUES ('KAPPL','E','A','0000','Application','Application','App','Application','Application');
INSERT INTO DD04T VALUES ('KAPPL','D','A','0000','Applikation','Applikation','Appl','Applikation','Applikation');
INSERT INTO DD04T VALUES ('KVEWE','E','A','0000','Usage of the condition table','Usage','Usage','Usage','Usage');
INSERT INTO DD04T VALUES ('KVEWE','D','A','0000','Verwendung der Konditionstabelle','Verwendung','Verw.','Verwendung','Verwendung');
INSERT INTO DD04T VALUES ('VBELN_VA','E','A','0000','Sales Document','Sales Document','Sales Doc.','Sales Document','Sales Document');
INSERT INTO DD04T VALUES ('VBELN_VA','D','A','0000','Verkaufsbeleg','Verkaufsbeleg','Verk.beleg','Verkaufsbeleg','Verkaufsbeleg');
INSERT INTO DD04T VALUES ('POSNR_VA','E','A','0000','Sales Document Item','Item','Item','Item','Item');
INSERT INTO DD04T VALUES ('POSNR_VA','D','A','0000','Verkaufsbelegposition','Position','Pos.','Position','Position');
INSERT INTO DD04T VALUES ('PARVW','E','A','0000','Partner Function','Partner Function','Funct','Partner Function','Partner Function');
INSERT INTO DD04T VALUES ('PARVW','D','A','0000','Partnerrolle','Partnerrolle','Rolle','Partnerrolle','Partnerrolle');
INSERT INTO DD04T VALUES ('ERDAT','E','A','0000','Date on Which Record Was Created','Created on','Created on','Created on','Created on');
INSERT INTO DD04T VALUES ('ERDAT','D','A','0000','Datum, an dem der Satz hinzugefügt wurde','Angelegt am','Angelegt','Angelegt am','Angelegt am');
INSERT INTO DD04T VALUES ('ERSDA','E','A','0000','Created On','Created On','Created','Created On','Created On');
INSERT INTO DD04T VALUES ('ERSDA','D','A','0000','Erstellungsdatum','Angelegt am','Angelegt','Angelegt am','Angelegt am');
INSERT INTO DD04T VALUES ('ERZET','E','A','0000','Entry time','Time','Time','Time','Time');
INSERT INTO DD04T VALUES ('ERZET','D','A','0000','Uhrzeit der Erfassung','Uhrzeit','Uhrzeit','Uhrzeit','Uhrzeit');
INSERT INTO DD04T VALUES ('ERNAM','E','A','0000','Name of Person who Created the Object','Created by','Created by','Created by','Created by');
INSERT INTO DD04T VALUES ('ERNAM','D','A','0000','Name des Sachbearbeiters, der das Objekt hinzugefügt hat','Angelegt von','Angelegt','Angelegt von','Angelegt von');
INSERT INTO DD04T VALUES ('KDATB','E','A','0000','Validity start date of the condition record','Valid From','Valid from','Valid From','Valid From');
INSERT INTO DD04T VALUES ('KDATB','D','A','0000','Gültigkeitsbeginn des Konditionssatzes','Gültig ab','Gültig ab','Gültig ab','Gültig ab');
INSERT INTO DD04T VALUES ('KDATE','E','A','0000','Validity end date of the condition record','Valid to','Valid to','Valid to','Valid to');
INSERT INTO DD04T VALUES ('KDATE','D','A','0000','Gültigkeitsende des Konditionssatzes','Gültig bis','Gültig bis','Gültig bis','Gültig bis');
INSERT INTO DD04T VALUES ('NAME1_GP','E','A','0000','Name 1','Name','Name','Name','Name');
INSERT INTO DD04T VALUES ('NAME1_GP','D','A','0000','Name 1','Name','Name','Name','Name');
INSERT INTO DD04T VALUES ('ORT01_GP','E','A','0000','City','City','City','City','City');
INSERT INTO DD04T VALUES ('ORT01_GP','D','A','0000','Ort','Ort','Ort','Ort','Ort');
INSERT INTO DD04T VALUES ('PSTLZ','E','A','0000','Postal Code','Postal Code','PostalCode','Postal Code','Postal Code');
INSERT INTO DD04T VALUES ('PSTLZ','D','A','0000','Postleitzahl','Postleitzahl','PLZ','Postleitzahl','Postleitzahl');
INSERT INTO DD04T VALUES ('BUTXT','E','A','0000','Name of Company Code or Company','Company Name','Name','Company Name','Company Name');
INSERT INTO DD04T VALUES ('BUTXT','D','A','0000','Name des Buchungskreises oder der Firma','Firmenname','Name','Firmenname','Firmenname');
INSERT INTO DD04T VALUES ('MAKTX','E','A','0000','Material Description (Short Text)','Material Description','Descr.','Description','Material Description');
INSERT INTO DD04T VALUES ('MAKTX','D','A','0000','Materialkurztext','Materialkurztext','Kurztext','Materialkurztext','Materialkurztext');
INSERT INTO DD04T VALUES ('MAKTG','E','A','0000','Material description in upper case for matchcodes','Description (Upper Case)','Descr.','Mat. descr. upper','Description (Upper Case)');
INSERT INTO DD04T VALUES ('MAKTG','D','A','0000','Materialkurztext in Großbuchstaben für Matchcodes','Kurztext groß','Kurztext','Kurztext groß','Kurztext groß');
INSERT INTO DD04T VALUES ('NAME1','E','A','0000','Name','Name','Name','Name','Name');
INSERT INTO DD04T VALUES ('NAME1','D','A','0000','Name','Name','Name','Name','Name');
INSERT INTO DD04T VALUES ('VTXTK','E','A','0000','Name','Name','Name','Name','Name');
INSERT INTO DD04T VALUES ('VTXTK','D','A','0000','Bezeichnung','Bezeichnung','Bez.','Bezeichnung','Bezeichnung');
INSERT INTO DD04T VALUES ('LANDX','E','A','0000','Country Name','Country Name','Country','Country','Country Name');
INSERT INTO DD04T VALUES ('LANDX','D','A','0000','Landesbezeichnung','Landesbezeichnung','Land','Land','Landesbezeichnung');
INSERT INTO DD04T VALUES ('NETWR_AK','E','A','0000','Net Value of the Sales Order in Document Currency','Net Value','Net Value','Net Value','Net Value');
INSERT INTO DD04T VALUES ('NETWR_AK','D','A','0000','Nettowert des Auftrags in Belegwährung','Nettowert','Nettowert','Nettowert','Nettowert');
INSERT INTO DD04T VALUES ('NETWR_AP','E','A','0000','Net value of the order item in document currency','Net Value','Net Value','Net Value','Net Value');
INSERT INTO DD04T VALUES ('NETWR_AP','D','A','0000','Nettowert der Auftragsposition in Belegwährung','Nettowert','Nettowert','Nettowert','Nettowert');
INSERT INTO DD04T VALUES ('KWMENG','E','A','0000','Cumulative Order Quantity in Sales Units','Order Quantity','Order Qty','Order Quantity','Order Quantity');
INSERT INTO DD04T VALUES ('KWMENG','D','A','0000','Kumulierte Auftragsmenge in Verkaufsmengeneinheiten','Auftragsmenge','AuftrMenge','Auftragsmenge','Auftragsmenge');
INSERT INTO DD04T VALUES ('BRGEW','E','A','0000','Gross Weight','Gross Weight','Gross wt','Gross Weight','Gross Weight');
INSERT INTO DD04T VALUES ('BRGEW','D','A','0000','Bruttogewicht','Bruttogewicht','Bruttogew.','Bruttogewicht','Bruttogewicht');
INSERT INTO DD04T VALUES ('NTGEW','E','A','0000','Net Weight','Net Weight','Net weight','Net Weight','Net Weight');
INSERT INTO DD04T VALUES ('NTGEW','D','A','0000','Nettogewicht','Nettogewicht','Nettogew.','Nettogewicht','Nettogewicht');
INSERT INTO DD04T VALUES ('KBETR','E','A','0000','Rate (condition amount or percentage)','Amount','Amount','Amount','Amount');
INSERT INTO DD04T VALUES ('KBETR','D','A','0000','Konditionsbetrag oder -prozentsatz','Betrag','Betrag','Betrag','Betrag');
INSERT INTO DD04T VALUES ('STUNR','E','A','0000','Step number','Step','Step','Step','Step');
INSERT INTO DD04T VALUES ('STUNR','D','A','0000','Stufennummer','Stufe','Stufe','Stufe','Stufe');
INSERT INTO DD04T VALUES ('DZAEHK','E','A','0000','Condition counter','Counter','Counter','Counter','Counter');
INSERT INTO DD04T VALUES ('DZAEHK','D','A','0000','Stufenzähler','Zähler','Zähler','Zähler','Zähler');
INSERT INTO DD04T VALUES ('KNUMH','E','A','0000','Condition record number','Condition record no.','CondRecNo','Cond. record no.','Condition record no.');
INSERT INTO DD04T VALUES ('KNUMH','D','A','0000','Nummer des Konditionssatzes','Konditionssatznummer','KondSatzNr','Konditionssatznr.','Konditionssatznummer');
INSERT INTO DD04T VALUES ('KNUMV','E','A','0000','Number of the document condition','Doc. condition no.','Doc.cond.','Doc. condition','Doc. condition no.');
INSERT INTO DD04T VALUES ('KNUMV','D','A','0000','Nummer der Belegkondition','Belegkondition','Belegkond.','Belegkondition','Belegkondition');
INSERT INTO DD04T VALUES ('KPOSN','E','A','0000','Condition item number','Condition Item','Item','Item','Condition Item');
INSERT INTO DD04T VALUES ('KPOSN','D','A','0000','Konditionspositionsnummer','Konditionsposition','Pos.','Position','Konditionsposition');
INSERT INTO DD04T VALUES ('ISOCD','E','A','0000','ISO currency code','ISO code','ISO code','ISO code','ISO code');
INSERT INTO DD04T VALUES ('ISOCD','D','A','0000','ISO-Währungscode','ISO-Code','ISO-Code','ISO-Code','ISO-Code');
INSERT INTO DD04T VALUES ('LAISO','E','A','0000','2-Character SAP Language Code','Language (ISO 639)','Language','Language','Language (ISO 639)');
INSERT INTO DD04T VALUES ('LAISO','D','A','0000','Zweistelliger SAP-Sprachenschlüssel','Sprache (ISO 639)','Sprache','Sprache','Sprache (ISO 639)');
INSERT INTO DD04T VALUES ('VBTYP','E','A','0000','SD document category','Document category','Doc. cat.','Document cat.','Document category');
INSERT INTO DD04T VALUES ('VBTYP','D','A','0000','Vertriebsbelegtyp','Vertriebsbelegtyp','Belegtyp','Vertriebsbelegtyp','Vertriebsbelegtyp');
INSERT INTO DD04T VALUES ('GBSTA','E','A','0000','Overall processing status of the SD document item','Overall Status','Ovrl.stat.','Overall status','Overall Status');
INSERT INTO DD04T VALUES ('GBSTA','D','A','0000','Gesamtbearbeitungsstatus der Vertriebsbelegposition','Gesamtstatus','Gesamtst.','Gesamtstatus','Gesamtstatus');
INSERT INTO DD04T VALUES ('LFSTA','E','A','0000','Delivery status','Delivery Status','Del.status','Delivery status','Delivery Status');
INSERT INTO DD04T VALUES ('LFSTA','D','A','0000','Lieferstatus','Lieferstatus','Liefstat.','Lieferstatus','Lieferstatus');
INSERT INTO DD04T VALUES ('LPRIO','E','A','0000','Delivery Priority','Delivery Priority','DlPr','Deliv. Priority','Delivery Priority');
INSERT INTO DD04T VALUES ('LPRIO','D','A','0000','Lieferpriorität','Lieferpriorität','LPrio','Lieferpriorität','Lieferpriorität');
INSERT INTO DD04T VALUES ('LOEVM','E','A','0000','Central Deletion Flag for Master Record','Deletion Flag','Del. flag','Deletion flag','Deletion Flag');
INSERT INTO DD04T VALUES ('LOEVM','D','A','0000','Zentrale Löschvormerkung für den Stammsatz','Löschvormerkung','LöVm','Löschvormerkung','Löschvormerkung');
INSERT INTO DD04T VALUES ('ZZ_STATUS','E','A','0000','Release status','Release Status','Status','Release status','Release Status');
INSERT INTO DD04T VALUES ('ZZ_STATUS','D','A','0000','Freigabestatus','Freigabestatus','Status','Freigabestatus','Freigabestatus');
INSERT INTO DD04T VALUES ('ZZ_CODE','E','A','0000','Internal code','Internal Code','Code','Internal code','Internal Code');
INSERT INTO DD04T VALUES ('ZZ_CODE','D','A','0000','Interner Code','Interner Code','Code','Interner Code','Interner Code');
INSERT INTO DD04T VALUES ('ZZ_BADENT','E','A','0000','Key with a missing value table','Key','Key','Key','Key');
INSERT INTO DD04T VALUES ('ZZ_BADENT','D','A','0000','Schlüssel ohne Wertetabelle','Schlüssel','Schl.','Schlüssel','Schlüssel');
INSERT INTO DD04T VALUES ('ZZ_LTXT20','E','A','0000','Twenty-character label','Exactly twenty chars','Label','Medium label','Exactly twenty chars');
INSERT INTO DD04T VALUES ('ZZ_LTXT20','D','A','0000','Zwanzig Zeichen','Genau zwanzig Zeich.','Text','Mittlerer Text','Genau zwanzig Zeich.');
INSERT INTO DD04T VALUES ('ZZ_LTXT21','E','A','0000','Twenty-one-character label','Exactly twenty-one ch','Label','Medium label','Exactly twenty-one ch');
INSERT INTO DD04T VALUES ('ZZ_LTXT21','D','A','0000','Einundzwanzig Zeichen','Genau einundzwanzig Z','Text','Mittlerer Text','Genau einundzwanzig Z');
INSERT INTO DD04T VALUES ('ZZ_ONLYS','E','A','0000','Only the short label is kept',' ','Short only',' ',' ');
INSERT INTO DD04T VALUES ('ZZ_ONLYS','D','A','0000','Nur der kurze Text',' ','Nur kurz',' ',' ');
INSERT INTO DD04T VALUES ('ZZ_NOTEXT','E','A','0000',' ',' ',' ',' ',' ');
INSERT INTO DD04T VALUES ('ZZ_NOTEXT','D','A','0000',' ',' ',' ',' ',' ');
INSERT INTO DD04T VALUES ('ZZ_GENDOM','E','A','0000','Data element with built-in type','Built-in Type','Built-in','Built-in type','Built-in Type');
INSERT INTO DD04T VALUES ('ZZ_GENDOM','D','A','0000','Datenelement mit eingebautem Typ','Eingebauter Typ','Eingebaut','Eingebauter Typ','Eingebauter Typ');
INSERT INTO DD04T VALUES ('ZZ_MISSDOM','E','A','0000','Data element of an inactive domain','Inactive Domain','No domain','Inactive domain','Inactive Domain');
INSERT INTO DD04T VALUES ('ZZ_MISSDOM','D','A','0000','Datenelement einer inaktiven Domäne','Inaktive Domäne','Keine Dom.','Inaktive Domäne','Inaktive Domäne');
INSERT INTO DD04T VALUES ('ZZ_UNUSED','E','A','0000','Unused data element','Unused','Unused','Unused','Unused');
INSERT INTO DD04T VALUES ('ZZ_UNUSED','D','A','0000','Unbenutztes Datenelement','Unbenutzt','Unbenutzt','Unbenutzt','Unbenutzt');
INSERT INTO DD04T VALUES ('MANDT','F','A','0000','Mandant','Mandant','Mandant','Mandant','Mandant'); -- a language outside the extraction: not selected

-- Tables
INSERT INTO DD02L VALUES ('T000','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T001','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T002','A','0000','TRANSP',' ',' ','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T005','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T005S','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T005T','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TCURC','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T006','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T134','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T077D','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T001W','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVKO','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVKOT','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVTW','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TSPA','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVKOV','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVAK','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVPT','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('TVAG','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('T685','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('KNA1','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('KNVV','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('MARA','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('MAKT','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('MARC','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('MVKE','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('VBAK','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('VBAP','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('VBUK','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('VBUP','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('VBPA','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('A004','A','0000','POOL','KAPOL','X','A','X','SAP','20010101'); -- a pool table in the pool KAPOL
INSERT INTO DD02L VALUES ('A005','A','0000','POOL','KAPOL','X','A','X','SAP','20010101'); -- a pool table in the pool KAPOL
INSERT INTO DD02L VALUES ('KONV','A','0000','CLUSTER','KOCLU','X','A','X','SAP','20010101'); -- a cluster table in the cluster KOCLU
INSERT INTO DD02L VALUES ('ZZBADKEY','A','0000','TRANSP',' ','X','A','X','SAP','20010101');
INSERT INTO DD02L VALUES ('KAPOL','A','0000','APPLPOOL',' ',' ','A',' ','SAP','20010101'); -- a physical table pool: not extracted
INSERT INTO DD02L VALUES ('KOCLU','A','0000','APPLCLUST',' ',' ','A',' ','SAP','20010101'); -- a physical table cluster: not extracted
INSERT INTO DD02L VALUES ('SYST','A','0000','INTTAB',' ',' ','A',' ','SAP','20010101'); -- a structure: not extracted, named by foreign keys as SY/SYST
INSERT INTO DD02L VALUES ('ZZOLD','N','0000','TRANSP',' ','X','A',' ','DEVELOPER','20240101'); -- inactive version only: not extracted

-- Table texts
INSERT INTO DD02T VALUES ('T000','E','A','0000','Clients');
INSERT INTO DD02T VALUES ('T000','D','A','0000','Mandanten');
INSERT INTO DD02T VALUES ('T001','E','A','0000','Company Codes');
INSERT INTO DD02T VALUES ('T001','D','A','0000','Buchungskreise');
INSERT INTO DD02T VALUES ('T002','E','A','0000','Language keys');
INSERT INTO DD02T VALUES ('T002','D','A','0000','Sprachenschlüssel');
INSERT INTO DD02T VALUES ('T005','E','A','0000','Countries');
INSERT INTO DD02T VALUES ('T005','D','A','0000','Länder');
INSERT INTO DD02T VALUES ('T005S','E','A','0000','Taxes: Region (Province) Key');
INSERT INTO DD02T VALUES ('T005S','D','A','0000','Steuern: Regionenschlüssel');
INSERT INTO DD02T VALUES ('T005T','E','A','0000','Country Names');
INSERT INTO DD02T VALUES ('T005T','D','A','0000','Ländernamen für Außenhandel, Zölle, Größen und Gebühren äöüß'); -- sixty characters, more bytes in UTF-8
INSERT INTO DD02T VALUES ('TCURC','E','A','0000','Currency Codes');
INSERT INTO DD02T VALUES ('TCURC','D','A','0000','Währungsschlüssel');
INSERT INTO DD02T VALUES ('T006','E','A','0000','Units of Measurement');
INSERT INTO DD02T VALUES ('T006','D','A','0000','Maßeinheiten');
INSERT INTO DD02T VALUES ('T134','E','A','0000','Material Types');
INSERT INTO DD02T VALUES ('T134','D','A','0000','Materialarten');
INSERT INTO DD02T VALUES ('T077D','E','A','0000','Customer account groups');
INSERT INTO DD02T VALUES ('T077D','D','A','0000','Kontengruppen Debitoren');
INSERT INTO DD02T VALUES ('T001W','E','A','0000','Plants/Branches');
INSERT INTO DD02T VALUES ('T001W','D','A','0000','Werke/Niederlassungen');
INSERT INTO DD02T VALUES ('TVKO','E','A','0000','Organizational Unit: Sales Organizations');
INSERT INTO DD02T VALUES ('TVKO','D','A','0000','Organisationseinheit: Verkaufsorganisationen');
INSERT INTO DD02T VALUES ('TVKOT','E','A','0000','Organizational Unit: Sales Organizations: Texts');
INSERT INTO DD02T VALUES ('TVKOT','D','A','0000','Organisationseinheit: Verkaufsorganisationen: Texte');
INSERT INTO DD02T VALUES ('TVTW','E','A','0000','Organizational Unit: Distribution Channels');
INSERT INTO DD02T VALUES ('TVTW','D','A','0000','Organisationseinheit: Vertriebswege');
INSERT INTO DD02T VALUES ('TSPA','E','A','0000','Organizational Unit: Sales Divisions');
INSERT INTO DD02T VALUES ('TSPA','D','A','0000','Organisationseinheit: Sparten');
INSERT INTO DD02T VALUES ('TVKOV','E','A','0000','Org. Unit: Distribution Channels per Sales Organization');
INSERT INTO DD02T VALUES ('TVKOV','D','A','0000','Org.-Einheit: Vertriebswege je Verkaufsorganisation');
INSERT INTO DD02T VALUES ('TVAK','E','A','0000','Sales Document Types');
INSERT INTO DD02T VALUES ('TVAK','D','A','0000','Verkaufsbelegarten');
INSERT INTO DD02T VALUES ('TVPT','E','A','0000','Sales documents: Item categories');
INSERT INTO DD02T VALUES ('TVPT','D','A','0000','Verkaufsbelege: Positionstypen');
INSERT INTO DD02T VALUES ('TVAG','E','A','0000','Sales Documents: Reasons for Rejection');
INSERT INTO DD02T VALUES ('TVAG','D','A','0000','Verkaufsbelege: Absagegründe');
INSERT INTO DD02T VALUES ('T685','E','A','0000','Conditions: Types');
INSERT INTO DD02T VALUES ('T685','D','A','0000','Konditionen: Arten');
INSERT INTO DD02T VALUES ('KNA1','E','A','0000','General Data in Customer Master');
INSERT INTO DD02T VALUES ('KNA1','D','A','0000','Kundenstamm (allgemeiner Teil)');
INSERT INTO DD02T VALUES ('KNVV','E','A','0000','Customer Master Sales Data');
INSERT INTO DD02T VALUES ('KNVV','D','A','0000','Kundenstamm Vertriebsdaten');
INSERT INTO DD02T VALUES ('MARA','E','A','0000','General Material Data');
INSERT INTO DD02T VALUES ('MARA','D','A','0000','Allgemeine Materialdaten');
INSERT INTO DD02T VALUES ('MAKT','E','A','0000','Material Descriptions');
INSERT INTO DD02T VALUES ('MAKT','D','A','0000','Materialkurztexte');
INSERT INTO DD02T VALUES ('MARC','E','A','0000','Plant Data for Material');
INSERT INTO DD02T VALUES ('MARC','D','A','0000','Werksdaten zum Material');
INSERT INTO DD02T VALUES ('MVKE','E','A','0000','Sales Data for Material');
INSERT INTO DD02T VALUES ('MVKE','D','A','0000','Verkaufsdaten zum Material');
INSERT INTO DD02T VALUES ('VBAK','E','A','0000','Sales Document: Header Data');
INSERT INTO DD02T VALUES ('VBAK','D','A','0000','Verkaufsbeleg: Kopfdaten');
INSERT INTO DD02T VALUES ('VBAP','E','A','0000','Sales Document: Item Data');
INSERT INTO DD02T VALUES ('VBAP','D','A','0000','Verkaufsbeleg: Positionsdaten');
INSERT INTO DD02T VALUES ('VBUK','E','A','0000','Sales Document: Header Status and Administrative Data');
INSERT INTO DD02T VALUES ('VBUK','D','A','0000','Vertriebsbeleg: Kopfstatus und Verwaltungsdaten');
INSERT INTO DD02T VALUES ('VBUP','E','A','0000','Sales Document: Item Status');
INSERT INTO DD02T VALUES ('VBUP','D','A','0000','Vertriebsbeleg: Positionsstatus');
INSERT INTO DD02T VALUES ('VBPA','E','A','0000','Sales Document: Partner');
INSERT INTO DD02T VALUES ('VBPA','D','A','0000','Vertriebsbeleg: Partner');
INSERT INTO DD02T VALUES ('A004','E','A','0000','Material');
INSERT INTO DD02T VALUES ('A004','D','A','0000','Material');
INSERT INTO DD02T VALUES ('A005','E','A','0000','Customer/Material');
INSERT INTO DD02T VALUES ('A005','D','A','0000','Kunde/Material');
INSERT INTO DD02T VALUES ('KONV','E','A','0000','Conditions (Transaction Data)');
INSERT INTO DD02T VALUES ('KONV','D','A','0000','Konditionen (Vorgangsdaten)');
INSERT INTO DD02T VALUES ('ZZBADKEY','E','A','0000','Table with a key on a missing value table');
INSERT INTO DD02T VALUES ('ZZBADKEY','D','A','0000','Tabelle mit fehlender Wertetabelle');
INSERT INTO DD02T VALUES ('KAPOL','E','A','0000','Pool for condition tables');
INSERT INTO DD02T VALUES ('KAPOL','D','A','0000','Pool für Konditionstabellen');
INSERT INTO DD02T VALUES ('KOCLU','E','A','0000','Cluster for conditions');
INSERT INTO DD02T VALUES ('KOCLU','D','A','0000','Cluster für Konditionen');
INSERT INTO DD02T VALUES ('SYST','E','A','0000','ABAP System Fields');
INSERT INTO DD02T VALUES ('SYST','D','A','0000','ABAP-Systemfelder');
INSERT INTO DD02T VALUES ('KNA1','F','A','0000','Données générales du fichier clients'); -- a language outside the extraction: not selected

-- Fields
INSERT INTO DD03L VALUES ('T000','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T000','MTEXT','A','0000','0002',' ',' ','NAME1',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('T000','ORT01','A','0000','0003',' ',' ','ORT01_GP',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('T000','MWAER','A','0000','0004',' ',' ','WAERS',' ','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('T001','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T001','BUKRS','A','0000','0002','X',' ','BUKRS',' ','C','000008','CHAR','000004','000000','BUKRS');
INSERT INTO DD03L VALUES ('T001','BUTXT','A','0000','0003',' ',' ','BUTXT',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('T001','ORT01','A','0000','0004',' ',' ','ORT01_GP',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('T001','LAND1','A','0000','0005',' ',' ','LAND1','T005','C','000006','CHAR','000003','000000','LAND1');
INSERT INTO DD03L VALUES ('T001','WAERS','A','0000','0006',' ',' ','WAERS','TCURC','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('T001','SPRAS','A','0000','0007',' ',' ','SPRAS','T002','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('T002','SPRAS','A','0000','0001','X',' ','SPRAS',' ','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('T002','LAISO','A','0000','0002',' ',' ','LAISO',' ','C','000004','CHAR','000002','000000','LAISO');
INSERT INTO DD03L VALUES ('T005','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T005','LAND1','A','0000','0002','X',' ','LAND1',' ','C','000006','CHAR','000003','000000','LAND1');
INSERT INTO DD03L VALUES ('T005','WAERS','A','0000','0003',' ',' ','WAERS','TCURC','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('T005','SPRAS','A','0000','0004',' ',' ','SPRAS',' ','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('T005S','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T005S','LAND1','A','0000','0002','X',' ','LAND1','T005','C','000006','CHAR','000003','000000','LAND1');
INSERT INTO DD03L VALUES ('T005S','BLAND','A','0000','0003','X',' ','REGIO',' ','C','000006','CHAR','000003','000000','REGIO');
INSERT INTO DD03L VALUES ('T005T','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T005T','SPRAS','A','0000','0002','X',' ','SPRAS','T002','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('T005T','LAND1','A','0000','0003','X',' ','LAND1','T005','C','000006','CHAR','000003','000000','LAND1');
INSERT INTO DD03L VALUES ('T005T','LANDX','A','0000','0004',' ',' ','LANDX',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('TCURC','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TCURC','WAERS','A','0000','0002','X',' ','WAERS',' ','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('TCURC','ISOCD','A','0000','0003',' ',' ','ISOCD',' ','C','000006','CHAR','000003','000000','ISOCD');
INSERT INTO DD03L VALUES ('T006','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T006','MSEHI','A','0000','0002','X',' ','MSEHI',' ','C','000006','UNIT','000003','000000','MEINS');
INSERT INTO DD03L VALUES ('T134','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T134','MTART','A','0000','0002','X',' ','MTART',' ','C','000008','CHAR','000004','000000','MTART');
INSERT INTO DD03L VALUES ('T077D','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T077D','KTOKD','A','0000','0002','X',' ','KTOKD',' ','C','000008','CHAR','000004','000000','KTOKD');
INSERT INTO DD03L VALUES ('T001W','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T001W','WERKS','A','0000','0002','X',' ','WERKS_D',' ','C','000008','CHAR','000004','000000','WERKS');
INSERT INTO DD03L VALUES ('T001W','NAME1','A','0000','0003',' ',' ','NAME1',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('T001W','LAND1','A','0000','0004',' ',' ','LAND1','T005','C','000006','CHAR','000003','000000','LAND1');
INSERT INTO DD03L VALUES ('TVKO','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVKO','VKORG','A','0000','0002','X',' ','VKORG',' ','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('TVKO','WAERS','A','0000','0003',' ',' ','WAERS','TCURC','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('TVKO','BUKRS','A','0000','0004',' ',' ','BUKRS','T001','C','000008','CHAR','000004','000000','BUKRS');
INSERT INTO DD03L VALUES ('TVKOT','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVKOT','SPRAS','A','0000','0002','X',' ','SPRAS',' ','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('TVKOT','VKORG','A','0000','0003','X',' ','VKORG','TVKO','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('TVKOT','VTEXT','A','0000','0004',' ',' ','VTXTK',' ','C','000040','CHAR','000020','000000','TEXT20');
INSERT INTO DD03L VALUES ('TVTW','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVTW','VTWEG','A','0000','0002','X',' ','VTWEG',' ','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('TSPA','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TSPA','SPART','A','0000','0002','X',' ','SPART',' ','C','000004','CHAR','000002','000000','SPART');
INSERT INTO DD03L VALUES ('TVKOV','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVKOV','VKORG','A','0000','0002','X',' ','VKORG','TVKO','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('TVKOV','VTWEG','A','0000','0003','X',' ','VTWEG','TVTW','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('TVAK','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVAK','AUART','A','0000','0002','X',' ','AUART',' ','C','000008','CHAR','000004','000000','AUART');
INSERT INTO DD03L VALUES ('TVAK','VBTYP','A','0000','0003',' ',' ','VBTYP',' ','C','000002','CHAR','000001','000000','VBTYP');
INSERT INTO DD03L VALUES ('TVPT','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVPT','PSTYV','A','0000','0002','X',' ','PSTYV',' ','C','000008','CHAR','000004','000000','PSTYV');
INSERT INTO DD03L VALUES ('TVAG','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('TVAG','ABGRU','A','0000','0002','X',' ','ABGRU_VA',' ','C','000004','CHAR','000002','000000','ABGRU');
INSERT INTO DD03L VALUES ('T685','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('T685','KVEWE','A','0000','0002','X',' ','KVEWE',' ','C','000002','CHAR','000001','000000','KVEWE');
INSERT INTO DD03L VALUES ('T685','KAPPL','A','0000','0003','X',' ','KAPPL',' ','C','000004','CHAR','000002','000000','KAPPL');
INSERT INTO DD03L VALUES ('T685','KSCHL','A','0000','0004','X',' ','KSCHL',' ','C','000008','CHAR','000004','000000','KSCHL');
INSERT INTO DD03L VALUES ('KNA1','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT'); -- a key field with MANDATORY blank: stored as mandatory
INSERT INTO DD03L VALUES ('KNA1','KUNNR','A','0000','0002','X',' ','KUNNR',' ','C','000020','CHAR','000010','000000','KUNNR');
INSERT INTO DD03L VALUES ('KNA1','LAND1','A','0000','0003',' ','X','LAND1_GP','T005','C','000006','CHAR','000003','000000','LAND1');
INSERT INTO DD03L VALUES ('KNA1','NAME1','A','0000','0004',' ',' ','NAME1_GP',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('KNA1','ORT01','A','0000','0005',' ',' ','ORT01_GP',' ','C','000070','CHAR','000035','000000','TEXT35');
INSERT INTO DD03L VALUES ('KNA1','PSTLZ','A','0000','0006',' ',' ','PSTLZ',' ','C','000020','CHAR','000010','000000','PSTLZ');
INSERT INTO DD03L VALUES ('KNA1','REGIO','A','0000','0007',' ',' ','REGIO','T005S','C','000006','CHAR','000003','000000','REGIO');
INSERT INTO DD03L VALUES ('KNA1','KTOKD','A','0000','0008',' ',' ','KTOKD','T077D','C','000008','CHAR','000004','000000','KTOKD');
INSERT INTO DD03L VALUES ('KNA1','ERDAT','A','0000','0009',' ',' ','ERDAT',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('KNA1','ERNAM','A','0000','0010',' ',' ','ERNAM',' ','C','000024','CHAR','000012','000000','USNAM');
INSERT INTO DD03L VALUES ('KNA1','LOEVM','A','0000','0011',' ',' ','LOEVM',' ','C','000002','CHAR','000001','000000','XFELD');
INSERT INTO DD03L VALUES ('KNA1','SPRAS','A','0000','0012',' ',' ','SPRAS','T002','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('KNA1','.INCLUDE','A','0000','0013',' ',' ',' ',' ','u','000000','STRU','000000','000000',' '); -- an include line: not selected (FIELDNAME NOT LIKE '.%')
INSERT INTO DD03L VALUES ('KNA1','-ZZDUMMY','A','0000','0014',' ',' ','NAME1',' ','C','000070','CHAR','000035','000000','TEXT35'); -- a field name beginning with a hyphen: skipped
INSERT INTO DD03L VALUES ('KNVV','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('KNVV','KUNNR','A','0000','0002','X',' ','KUNNR',' ','C','000020','CHAR','000010','000000','KUNNR');
INSERT INTO DD03L VALUES ('KNVV','VKORG','A','0000','0003','X',' ','VKORG','TVKOV','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('KNVV','VTWEG','A','0000','0004','X',' ','VTWEG',' ','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('KNVV','SPART','A','0000','0005','X',' ','SPART',' ','C','000004','CHAR','000002','000000','SPART');
INSERT INTO DD03L VALUES ('KNVV','WAERS','A','0000','0006',' ',' ','WAERS','TCURC','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('KNVV','LPRIO','A','0000','0007',' ',' ','LPRIO',' ','N','000004','NUMC','000002','000000','PRIO');
INSERT INTO DD03L VALUES ('KNVV','ERDAT','A','0000','0008',' ',' ','ERDAT',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('MARA','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('MARA','MATNR','A','0000','0002','X',' ','MATNR',' ','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('MARA','ERSDA','A','0000','0003',' ',' ','ERSDA',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('MARA','ERNAM','A','0000','0004',' ',' ','ERNAM',' ','C','000024','CHAR','000012','000000','USNAM');
INSERT INTO DD03L VALUES ('MARA','MTART','A','0000','0005',' ','X','MTART','T134','C','000008','CHAR','000004','000000','MTART');
INSERT INTO DD03L VALUES ('MARA','MEINS','A','0000','0006',' ',' ','MEINS','T006','C','000006','UNIT','000003','000000','MEINS');
INSERT INTO DD03L VALUES ('MARA','BRGEW','A','0000','0007',' ',' ','BRGEW',' ','P','000007','QUAN','000013','000003','MENG13');
INSERT INTO DD03L VALUES ('MARA','NTGEW','A','0000','0008',' ',' ','NTGEW',' ','P','000007','QUAN','000013','000003','MENG13');
INSERT INTO DD03L VALUES ('MARA','GEWEI','A','0000','0009',' ',' ','GEWEI','T006','C','000006','UNIT','000003','000000','MEINS');
INSERT INTO DD03L VALUES ('MARA','ZZBUILTIN','A','0000','0010',' ',' ',' ',' ','N','000016','NUMC','000008','000000',' '); -- no data element: a generic one is built from DATATYPE, INTLEN and DECIMALS
INSERT INTO DD03L VALUES ('MARA','ZZOLDDE','A','0000','0011',' ',' ','ZZ_NO_DE',' ','C','000040','CHAR','000020','000000','TEXT20'); -- data element only inactive: the insert is repaired with a generic one and retried
INSERT INTO DD03L VALUES ('MARA','ZZGENDOM','A','0000','0012',' ',' ','ZZ_GENDOM',' ','C','000024','CHAR','000012','000000',' ');
INSERT INTO DD03L VALUES ('MARA','ZZMISSDOM','A','0000','0013',' ',' ','ZZ_MISSDOM',' ','C','000024','CHAR','000012','000000','ZZ_NODOM');
INSERT INTO DD03L VALUES ('MAKT','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('MAKT','MATNR','A','0000','0002','X',' ','MATNR','MARA','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('MAKT','SPRAS','A','0000','0003','X',' ','SPRAS','T002','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('MAKT','MAKTX','A','0000','0004',' ',' ','MAKTX',' ','C','000080','CHAR','000040','000000','TEXT40');
INSERT INTO DD03L VALUES ('MAKT','MAKTG','A','0000','0005',' ',' ','MAKTG',' ','C','000080','CHAR','000040','000000','TEXT40');
INSERT INTO DD03L VALUES ('MARC','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('MARC','MATNR','A','0000','0002','X',' ','MATNR','MARA','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('MARC','WERKS','A','0000','0003','X',' ','WERKS_D','T001W','C','000008','CHAR','000004','000000','WERKS');
INSERT INTO DD03L VALUES ('MARC','LOEVM','A','0000','0004',' ',' ','LOEVM',' ','C','000002','CHAR','000001','000000','XFELD');
INSERT INTO DD03L VALUES ('MVKE','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('MVKE','MATNR','A','0000','0002','X',' ','MATNR','MARA','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('MVKE','VKORG','A','0000','0003','X',' ','VKORG',' ','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('MVKE','VTWEG','A','0000','0004','X',' ','VTWEG','TVKOV','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('MVKE','LOEVM','A','0000','0005',' ',' ','LOEVM',' ','C','000002','CHAR','000001','000000','XFELD');
INSERT INTO DD03L VALUES ('VBAK','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('VBAK','VBELN','A','0000','0002','X',' ','VBELN_VA',' ','C','000020','CHAR','000010','000000','VBELN');
INSERT INTO DD03L VALUES ('VBAK','ERDAT','A','0000','0003',' ',' ','ERDAT',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('VBAK','ERZET','A','0000','0004',' ',' ','ERZET',' ','T','000012','TIMS','000006','000000','UZEIT');
INSERT INTO DD03L VALUES ('VBAK','ERNAM','A','0000','0005',' ',' ','ERNAM',' ','C','000024','CHAR','000012','000000','USNAM');
INSERT INTO DD03L VALUES ('VBAK','VBTYP','A','0000','0006',' ',' ','VBTYP',' ','C','000002','CHAR','000001','000000','VBTYP');
INSERT INTO DD03L VALUES ('VBAK','AUART','A','0000','0007',' ',' ','AUART','TVAK','C','000008','CHAR','000004','000000','AUART');
INSERT INTO DD03L VALUES ('VBAK','NETWR','A','0000','0008',' ',' ','NETWR_AK',' ','P','000008','CURR','000015','000002','WERTV8');
INSERT INTO DD03L VALUES ('VBAK','WAERK','A','0000','0009',' ',' ','WAERK','TCURC','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('VBAK','VKORG','A','0000','0010',' ',' ','VKORG','TVKO','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('VBAK','VTWEG','A','0000','0011',' ',' ','VTWEG','TVKOV','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('VBAK','SPART','A','0000','0012',' ',' ','SPART','TSPA','C','000004','CHAR','000002','000000','SPART');
INSERT INTO DD03L VALUES ('VBAK','KUNNR','A','0000','0013',' ',' ','KUNAG','KNA1','C','000020','CHAR','000010','000000','KUNNR');
INSERT INTO DD03L VALUES ('VBAK','KNUMV','A','0000','0014',' ',' ','KNUMV',' ','C','000020','CHAR','000010','000000','KNUMV');
INSERT INTO DD03L VALUES ('VBAK','ZZSTATUS','A','0000','0015',' ',' ','ZZ_STATUS',' ','C','000004','CHAR','000002','000000','ZZ_NULLVAL');
INSERT INTO DD03L VALUES ('VBAK','ZZCODE','A','0000','0016',' ',' ','ZZ_CODE','ZZBADKEY','C','000020','CHAR','000010','000000','ZZ_DUPVAL');
INSERT INTO DD03L VALUES ('VBAP','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('VBAP','VBELN','A','0000','0002','X',' ','VBELN_VA','VBAK','C','000020','CHAR','000010','000000','VBELN');
INSERT INTO DD03L VALUES ('VBAP','POSNR','A','0000','0003','X',' ','POSNR_VA',' ','N','000012','NUMC','000006','000000','POSNR');
INSERT INTO DD03L VALUES ('VBAP','MATNR','A','0000','0004',' ',' ','MATNR','MARA','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('VBAP','PSTYV','A','0000','0005',' ',' ','PSTYV','TVPT','C','000008','CHAR','000004','000000','PSTYV');
INSERT INTO DD03L VALUES ('VBAP','ABGRU','A','0000','0006',' ',' ','ABGRU_VA','TVAG','C','000004','CHAR','000002','000000','ABGRU');
INSERT INTO DD03L VALUES ('VBAP','NETWR','A','0000','0007',' ',' ','NETWR_AP',' ','P','000008','CURR','000015','000002','WERTV8');
INSERT INTO DD03L VALUES ('VBAP','WAERK','A','0000','0008',' ',' ','WAERK',' ','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('VBAP','KWMENG','A','0000','0009',' ',' ','KWMENG',' ','P','000008','QUAN','000015','000003','MENG15');
INSERT INTO DD03L VALUES ('VBAP','VRKME','A','0000','0010',' ',' ','VRKME','T006','C','000006','UNIT','000003','000000','MEINS');
INSERT INTO DD03L VALUES ('VBAP','WERKS','A','0000','0011',' ',' ','WERKS_EXT','T001W','C','000008','CHAR','000004','000000','WERKS');
INSERT INTO DD03L VALUES ('VBUK','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('VBUK','VBELN','A','0000','0002','X',' ','VBELN_VA',' ','C','000020','CHAR','000010','000000','VBELN');
INSERT INTO DD03L VALUES ('VBUK','GBSTK','A','0000','0003',' ',' ','GBSTA',' ','C','000002','CHAR','000001','000000','STATV');
INSERT INTO DD03L VALUES ('VBUP','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('VBUP','VBELN','A','0000','0002','X',' ','VBELN_VA',' ','C','000020','CHAR','000010','000000','VBELN');
INSERT INTO DD03L VALUES ('VBUP','POSNR','A','0000','0003','X',' ','POSNR_VA',' ','N','000012','NUMC','000006','000000','POSNR');
INSERT INTO DD03L VALUES ('VBUP','LFSTA','A','0000','0004',' ',' ','LFSTA',' ','C','000002','CHAR','000001','000000','STATV');
INSERT INTO DD03L VALUES ('VBUP','GBSTA','A','0000','0005',' ',' ','GBSTA',' ','C','000002','CHAR','000001','000000','STATV');
INSERT INTO DD03L VALUES ('VBPA','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('VBPA','VBELN','A','0000','0002','X',' ','VBELN_VA','VBUK','C','000020','CHAR','000010','000000','VBELN');
INSERT INTO DD03L VALUES ('VBPA','POSNR','A','0000','0003','X',' ','POSNR_VA','VBAP','N','000012','NUMC','000006','000000','POSNR');
INSERT INTO DD03L VALUES ('VBPA','PARVW','A','0000','0004','X',' ','PARVW','TPAR','C','000004','CHAR','000002','000000','PARVW');
INSERT INTO DD03L VALUES ('VBPA','KUNNR','A','0000','0005',' ',' ','KUNNR','KNA1','C','000020','CHAR','000010','000000','KUNNR');
INSERT INTO DD03L VALUES ('A004','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('A004','KAPPL','A','0000','0002','X',' ','KAPPL',' ','C','000004','CHAR','000002','000000','KAPPL');
INSERT INTO DD03L VALUES ('A004','KSCHL','A','0000','0003','X',' ','KSCHL','T685','C','000008','CHAR','000004','000000','KSCHL');
INSERT INTO DD03L VALUES ('A004','VKORG','A','0000','0004','X',' ','VKORG',' ','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('A004','VTWEG','A','0000','0005','X',' ','VTWEG',' ','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('A004','MATNR','A','0000','0006','X',' ','MATNR','MARA','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('A004','DATBI','A','0000','0007','X',' ','KDATE',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('A004','DATAB','A','0000','0008',' ',' ','KDATB',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('A004','KNUMH','A','0000','0009',' ',' ','KNUMH',' ','C','000020','CHAR','000010','000000','KNUMH');
INSERT INTO DD03L VALUES ('A005','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('A005','KAPPL','A','0000','0002','X',' ','KAPPL',' ','C','000004','CHAR','000002','000000','KAPPL');
INSERT INTO DD03L VALUES ('A005','KSCHL','A','0000','0003','X',' ','KSCHL','T685','C','000008','CHAR','000004','000000','KSCHL');
INSERT INTO DD03L VALUES ('A005','VKORG','A','0000','0004','X',' ','VKORG',' ','C','000008','CHAR','000004','000000','VKORG');
INSERT INTO DD03L VALUES ('A005','VTWEG','A','0000','0005','X',' ','VTWEG',' ','C','000004','CHAR','000002','000000','VTWEG');
INSERT INTO DD03L VALUES ('A005','KUNNR','A','0000','0006','X',' ','KUNNR','KNA1','C','000020','CHAR','000010','000000','KUNNR');
INSERT INTO DD03L VALUES ('A005','MATNR','A','0000','0007','X',' ','MATNR',' ','C','000036','CHAR','000018','000000','MATNR');
INSERT INTO DD03L VALUES ('A005','DATBI','A','0000','0008','X',' ','KDATE',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('A005','DATAB','A','0000','0009',' ',' ','KDATB',' ','D','000016','DATS','000008','000000','DATUM');
INSERT INTO DD03L VALUES ('A005','KNUMH','A','0000','0010',' ',' ','KNUMH',' ','C','000020','CHAR','000010','000000','KNUMH');
INSERT INTO DD03L VALUES ('KONV','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('KONV','KNUMV','A','0000','0002','X',' ','KNUMV',' ','C','000020','CHAR','000010','000000','KNUMV');
INSERT INTO DD03L VALUES ('KONV','KPOSN','A','0000','0003','X',' ','KPOSN',' ','N','000012','NUMC','000006','000000','POSNR');
INSERT INTO DD03L VALUES ('KONV','STUNR','A','0000','0004','X',' ','STUNR',' ','N','000006','NUMC','000003','000000','STUNR');
INSERT INTO DD03L VALUES ('KONV','ZAEHK','A','0000','0005','X',' ','DZAEHK',' ','N','000004','NUMC','000002','000000','DZAEHK');
INSERT INTO DD03L VALUES ('KONV','KSCHL','A','0000','0006',' ',' ','KSCHL','T685','C','000008','CHAR','000004','000000','KSCHL');
INSERT INTO DD03L VALUES ('KONV','KBETR','A','0000','0007',' ',' ','KBETR',' ','P','000006','CURR','000011','000002','KBETR');
INSERT INTO DD03L VALUES ('KONV','WAERS','A','0000','0008',' ',' ','WAERS','TCURC','C','000010','CUKY','000005','000000','WAERS');
INSERT INTO DD03L VALUES ('ZZBADKEY','MANDT','A','0000','0001','X',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('ZZBADKEY','ZZKEY','A','0000','0002','X',' ','ZZ_BADENT',' ','C','000008','CHAR','000004','000000','ZZ_BADENT');
INSERT INTO DD03L VALUES ('ZZBADKEY','ZZTEXT','A','0000','0003',' ',' ','ZZ_LTXT20',' ','C','000040','CHAR','000020','000000','TEXT20');
INSERT INTO DD03L VALUES ('ZZBADKEY','ZZTEXT21','A','0000','0004',' ',' ','ZZ_LTXT21',' ','C','000040','CHAR','000020','000000','TEXT20');
INSERT INTO DD03L VALUES ('ZZBADKEY','ZZSHORT','A','0000','0005',' ',' ','ZZ_ONLYS',' ','C','000040','CHAR','000020','000000','TEXT20');
INSERT INTO DD03L VALUES ('ZZBADKEY','ZZNOTEXT','A','0000','0006',' ',' ','ZZ_NOTEXT',' ','C','000040','CHAR','000020','000000','TEXT20');
INSERT INTO DD03L VALUES ('SYST','MANDT','A','0000','0001',' ',' ','MANDT',' ','C','000006','CLNT','000003','000000','MANDT');
INSERT INTO DD03L VALUES ('SYST','LANGU','A','0000','0002',' ',' ','SPRAS',' ','C','000002','LANG','000001','000000','SPRAS');
INSERT INTO DD03L VALUES ('ZZOLD','MANDT','N','0000','0001','X','X','MANDT',' ','C','000006','CLNT','000003','000000','MANDT'); -- field of an inactive table: not selected

-- Field texts (a real system keeps them for fields without data element)
INSERT INTO DD03T VALUES ('MARA','E','A','ZZBUILTIN','Built-in numeric field');
INSERT INTO DD03T VALUES ('MARA','D','A','ZZBUILTIN','Eingebautes numerisches Feld');
INSERT INTO DD03T VALUES ('KNA1','E','A','.INCLUDE','Include'); -- an include line: not selected
INSERT INTO DD03T VALUES ('KNA1','E','A','ZZGONE','Field that no longer exists'); -- no such field: a warning and the text is skipped

-- Foreign keys
INSERT INTO DD08L VALUES ('T001','LAND1','A','0000','T005','KEY','CN','1','X'); -- CARDLEFT 1 with CARD CN gives ZM
INSERT INTO DD08L VALUES ('T001','WAERS','A','0000','TCURC','KEY','N','1','X'); -- CARDLEFT 1 with CARD N gives Z1
INSERT INTO DD08L VALUES ('T001','SPRAS','A','0000','T002','KEY','C','1','X'); -- CARDLEFT 1 with CARD C gives 1M; a check table without client
INSERT INTO DD08L VALUES ('T005','WAERS','A','0000','TCURC','KEY','1','1','X'); -- CARDLEFT 1 with CARD 1 gives E1
INSERT INTO DD08L VALUES ('T005S','LAND1','A','0000','T005','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('T005T','LAND1','A','0000','T005','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('T005T','SPRAS','A','0000','T002','KEY','CN','1','X'); -- two foreign keys of one table on different fields
INSERT INTO DD08L VALUES ('T001W','LAND1','A','0000','T005','KEY','N','C','X'); -- CARDLEFT C gives ZM whatever CARD is
INSERT INTO DD08L VALUES ('TVKO','BUKRS','A','0000','T001','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('TVKO','WAERS','A','0000','TCURC','KEY',' ',' ','X'); -- blank cardinality gives ZM
INSERT INTO DD08L VALUES ('TVKOT','VKORG','A','0000','TVKO','KEY','CN','1','X'); -- a SYST-MANDT member: child field MANDT, fixed value SYST->MANDT
INSERT INTO DD08L VALUES ('TVKOV','VKORG','A','0000','TVKO','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('TVKOV','VTWEG','A','0000','TVTW','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('KNA1','LAND1','A','0000','T005','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('KNA1','REGIO','A','0000','T005S','KEY','CN','1','X'); -- a three-member key with a differently named child field
INSERT INTO DD08L VALUES ('KNA1','KTOKD','A','0000','T077D','KEY','CN','1','X'); -- an SY-MANDT member: fixed value SY->MANDT
INSERT INTO DD08L VALUES ('KNA1','SPRAS','A','0000','T002','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('KNVV','VKORG','A','0000','TVKOV','KEY','CN','1','X'); -- a generic member (FORTABLE *): empty child side
INSERT INTO DD08L VALUES ('KNVV','WAERS','A','0000','TCURC','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MARA','MTART','A','0000','T134','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MARA','MEINS','A','0000','T006','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MARA','GEWEI','A','0000','T006','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MAKT','MATNR','A','0000','MARA','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MAKT','SPRAS','A','0000','T002','KEY','CN','1','X'); -- a SYST-LANGU member on a table without LANGU: the item is retried without child field
INSERT INTO DD08L VALUES ('MARC','MATNR','A','0000','MARA','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MARC','WERKS','A','0000','T001W','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MVKE','MATNR','A','0000','MARA','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('MVKE','VTWEG','A','0000','TVKOV','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAK','AUART','A','0000','TVAK','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAK','KUNNR','A','0000','KNA1','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAK','VKORG','A','0000','TVKO','KEY','CN','1','X'); -- a SYST-MANDT member
INSERT INTO DD08L VALUES ('VBAK','VTWEG','A','0000','TVKOV','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAK','SPART','A','0000','TSPA','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAK','WAERK','A','0000','TCURC','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAK','ZZCODE','A','0000','ZZBADKEY','KEY','CN','1','X'); -- more members than the check table has key fields: deleted as out of sync
INSERT INTO DD08L VALUES ('VBAP','VBELN','A','0000','VBAK','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAP','MATNR','A','0000','MARA','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAP','PSTYV','A','0000','TVPT','KEY','CN','1','X'); -- members start at PRIMPOS 2: deleted as out of sync with one warning
INSERT INTO DD08L VALUES ('VBAP','ABGRU','A','0000','TVAG','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAP','WERKS','A','0000','T001W','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBAP','VRKME','A','0000','T006','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBPA','VBELN','A','0000','VBUK','KEY','CN','1','X'); -- makes VBUK a parent beside VBAK with the same key pattern MANDT;VBELN_VA
INSERT INTO DD08L VALUES ('VBPA','POSNR','A','0000','VBAP','KEY','CN','1','X'); -- two members for a check table of three key fields: kept with two items
INSERT INTO DD08L VALUES ('VBPA','KUNNR','A','0000','KNA1','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('A004','KSCHL','A','0000','T685','KEY','CN','1','X'); -- a constant member 'A' (quotes kept in the fixed value)
INSERT INTO DD08L VALUES ('A004','MATNR','A','0000','MARA','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('A005','KSCHL','A','0000','T685','KEY','CN','1','X'); -- an unquoted constant with a blank FORKEY: fixed value A
INSERT INTO DD08L VALUES ('A005','KUNNR','A','0000','KNA1','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('KONV','KSCHL','A','0000','T685','KEY','CN','1','X'); -- a constant and a generic member
INSERT INTO DD08L VALUES ('KONV','WAERS','A','0000','TCURC','KEY','CN','1','X');
INSERT INTO DD08L VALUES ('VBPA','PARVW','A','0000','TPAR','KEY','CN','1','X'); -- check table TPAR is not in the dictionary: not selected
INSERT INTO DD08L VALUES ('VBAP','WAERK','N','0000','TCURC','KEY','CN','1','X'); -- inactive: not selected

-- Foreign key members
INSERT INTO DD05S VALUES ('T001','LAND1','A','0000','0001','T001','MANDT','T005','MANDT');
INSERT INTO DD05S VALUES ('T001','LAND1','A','0000','0002','T001','LAND1','T005','LAND1');
INSERT INTO DD05S VALUES ('T001','WAERS','A','0000','0001','T001','MANDT','TCURC','MANDT');
INSERT INTO DD05S VALUES ('T001','WAERS','A','0000','0002','T001','WAERS','TCURC','WAERS');
INSERT INTO DD05S VALUES ('T001','SPRAS','A','0000','0001','T001','SPRAS','T002','SPRAS');
INSERT INTO DD05S VALUES ('T005','WAERS','A','0000','0001','T005','MANDT','TCURC','MANDT');
INSERT INTO DD05S VALUES ('T005','WAERS','A','0000','0002','T005','WAERS','TCURC','WAERS');
INSERT INTO DD05S VALUES ('T005S','LAND1','A','0000','0001','T005S','MANDT','T005','MANDT');
INSERT INTO DD05S VALUES ('T005S','LAND1','A','0000','0002','T005S','LAND1','T005','LAND1');
INSERT INTO DD05S VALUES ('T005T','LAND1','A','0000','0001','T005T','MANDT','T005','MANDT');
INSERT INTO DD05S VALUES ('T005T','LAND1','A','0000','0002','T005T','LAND1','T005','LAND1');
INSERT INTO DD05S VALUES ('T005T','SPRAS','A','0000','0001','T005T','SPRAS','T002','SPRAS');
INSERT INTO DD05S VALUES ('T001W','LAND1','A','0000','0001','T001W','MANDT','T005','MANDT');
INSERT INTO DD05S VALUES ('T001W','LAND1','A','0000','0002','T001W','LAND1','T005','LAND1');
INSERT INTO DD05S VALUES ('TVKO','BUKRS','A','0000','0001','TVKO','MANDT','T001','MANDT');
INSERT INTO DD05S VALUES ('TVKO','BUKRS','A','0000','0002','TVKO','BUKRS','T001','BUKRS');
INSERT INTO DD05S VALUES ('TVKO','WAERS','A','0000','0001','TVKO','MANDT','TCURC','MANDT');
INSERT INTO DD05S VALUES ('TVKO','WAERS','A','0000','0002','TVKO','WAERS','TCURC','WAERS');
INSERT INTO DD05S VALUES ('TVKOT','VKORG','A','0000','0001','SYST','MANDT','TVKO','MANDT');
INSERT INTO DD05S VALUES ('TVKOT','VKORG','A','0000','0002','TVKOT','VKORG','TVKO','VKORG');
INSERT INTO DD05S VALUES ('TVKOV','VKORG','A','0000','0001','TVKOV','MANDT','TVKO','MANDT');
INSERT INTO DD05S VALUES ('TVKOV','VKORG','A','0000','0002','TVKOV','VKORG','TVKO','VKORG');
INSERT INTO DD05S VALUES ('TVKOV','VTWEG','A','0000','0001','TVKOV','MANDT','TVTW','MANDT');
INSERT INTO DD05S VALUES ('TVKOV','VTWEG','A','0000','0002','TVKOV','VTWEG','TVTW','VTWEG');
INSERT INTO DD05S VALUES ('KNA1','LAND1','A','0000','0001','KNA1','MANDT','T005','MANDT');
INSERT INTO DD05S VALUES ('KNA1','LAND1','A','0000','0002','KNA1','LAND1','T005','LAND1');
INSERT INTO DD05S VALUES ('KNA1','REGIO','A','0000','0001','KNA1','MANDT','T005S','MANDT');
INSERT INTO DD05S VALUES ('KNA1','REGIO','A','0000','0002','KNA1','LAND1','T005S','LAND1');
INSERT INTO DD05S VALUES ('KNA1','REGIO','A','0000','0003','KNA1','REGIO','T005S','BLAND');
INSERT INTO DD05S VALUES ('KNA1','KTOKD','A','0000','0001','SY','MANDT','T077D','MANDT');
INSERT INTO DD05S VALUES ('KNA1','KTOKD','A','0000','0002','KNA1','KTOKD','T077D','KTOKD');
INSERT INTO DD05S VALUES ('KNA1','SPRAS','A','0000','0001','KNA1','SPRAS','T002','SPRAS');
INSERT INTO DD05S VALUES ('KNVV','VKORG','A','0000','0001','KNVV','MANDT','TVKOV','MANDT');
INSERT INTO DD05S VALUES ('KNVV','VKORG','A','0000','0002','KNVV','VKORG','TVKOV','VKORG');
INSERT INTO DD05S VALUES ('KNVV','VKORG','A','0000','0003','*',' ','TVKOV','VTWEG');
INSERT INTO DD05S VALUES ('KNVV','WAERS','A','0000','0001','KNVV','MANDT','TCURC','MANDT');
INSERT INTO DD05S VALUES ('KNVV','WAERS','A','0000','0002','KNVV','WAERS','TCURC','WAERS');
INSERT INTO DD05S VALUES ('MARA','MTART','A','0000','0001','MARA','MANDT','T134','MANDT');
INSERT INTO DD05S VALUES ('MARA','MTART','A','0000','0002','MARA','MTART','T134','MTART');
INSERT INTO DD05S VALUES ('MARA','MEINS','A','0000','0001','MARA','MANDT','T006','MANDT');
INSERT INTO DD05S VALUES ('MARA','MEINS','A','0000','0002','MARA','MEINS','T006','MSEHI');
INSERT INTO DD05S VALUES ('MARA','GEWEI','A','0000','0001','MARA','MANDT','T006','MANDT');
INSERT INTO DD05S VALUES ('MARA','GEWEI','A','0000','0002','MARA','GEWEI','T006','MSEHI');
INSERT INTO DD05S VALUES ('MAKT','MATNR','A','0000','0001','MAKT','MANDT','MARA','MANDT');
INSERT INTO DD05S VALUES ('MAKT','MATNR','A','0000','0002','MAKT','MATNR','MARA','MATNR');
INSERT INTO DD05S VALUES ('MAKT','SPRAS','A','0000','0001','SYST','LANGU','T002','SPRAS');
INSERT INTO DD05S VALUES ('MARC','MATNR','A','0000','0001','MARC','MANDT','MARA','MANDT');
INSERT INTO DD05S VALUES ('MARC','MATNR','A','0000','0002','MARC','MATNR','MARA','MATNR');
INSERT INTO DD05S VALUES ('MARC','WERKS','A','0000','0001','MARC','MANDT','T001W','MANDT');
INSERT INTO DD05S VALUES ('MARC','WERKS','A','0000','0002','MARC','WERKS','T001W','WERKS');
INSERT INTO DD05S VALUES ('MVKE','MATNR','A','0000','0001','MVKE','MANDT','MARA','MANDT');
INSERT INTO DD05S VALUES ('MVKE','MATNR','A','0000','0002','MVKE','MATNR','MARA','MATNR');
INSERT INTO DD05S VALUES ('MVKE','VTWEG','A','0000','0001','MVKE','MANDT','TVKOV','MANDT');
INSERT INTO DD05S VALUES ('MVKE','VTWEG','A','0000','0002','MVKE','VKORG','TVKOV','VKORG');
INSERT INTO DD05S VALUES ('MVKE','VTWEG','A','0000','0003','MVKE','VTWEG','TVKOV','VTWEG');
INSERT INTO DD05S VALUES ('VBAK','AUART','A','0000','0001','VBAK','MANDT','TVAK','MANDT');
INSERT INTO DD05S VALUES ('VBAK','AUART','A','0000','0002','VBAK','AUART','TVAK','AUART');
INSERT INTO DD05S VALUES ('VBAK','KUNNR','A','0000','0001','VBAK','MANDT','KNA1','MANDT');
INSERT INTO DD05S VALUES ('VBAK','KUNNR','A','0000','0002','VBAK','KUNNR','KNA1','KUNNR');
INSERT INTO DD05S VALUES ('VBAK','VKORG','A','0000','0001','SYST','MANDT','TVKO','MANDT');
INSERT INTO DD05S VALUES ('VBAK','VKORG','A','0000','0002','VBAK','VKORG','TVKO','VKORG');
INSERT INTO DD05S VALUES ('VBAK','VTWEG','A','0000','0001','VBAK','MANDT','TVKOV','MANDT');
INSERT INTO DD05S VALUES ('VBAK','VTWEG','A','0000','0002','VBAK','VKORG','TVKOV','VKORG');
INSERT INTO DD05S VALUES ('VBAK','VTWEG','A','0000','0003','VBAK','VTWEG','TVKOV','VTWEG');
INSERT INTO DD05S VALUES ('VBAK','SPART','A','0000','0001','VBAK','MANDT','TSPA','MANDT');
INSERT INTO DD05S VALUES ('VBAK','SPART','A','0000','0002','VBAK','SPART','TSPA','SPART');
INSERT INTO DD05S VALUES ('VBAK','WAERK','A','0000','0001','VBAK','MANDT','TCURC','MANDT');
INSERT INTO DD05S VALUES ('VBAK','WAERK','A','0000','0002','VBAK','WAERK','TCURC','WAERS');
INSERT INTO DD05S VALUES ('VBAK','ZZCODE','A','0000','0001','VBAK','MANDT','ZZBADKEY','MANDT');
INSERT INTO DD05S VALUES ('VBAK','ZZCODE','A','0000','0002','VBAK','ZZCODE','ZZBADKEY','ZZKEY');
INSERT INTO DD05S VALUES ('VBAK','ZZCODE','A','0000','0003','VBAK','ERNAM','ZZBADKEY',' ');
INSERT INTO DD05S VALUES ('VBAP','VBELN','A','0000','0001','VBAP','MANDT','VBAK','MANDT');
INSERT INTO DD05S VALUES ('VBAP','VBELN','A','0000','0002','VBAP','VBELN','VBAK','VBELN');
INSERT INTO DD05S VALUES ('VBAP','MATNR','A','0000','0001','VBAP','MANDT','MARA','MANDT');
INSERT INTO DD05S VALUES ('VBAP','MATNR','A','0000','0002','VBAP','MATNR','MARA','MATNR');
INSERT INTO DD05S VALUES ('VBAP','PSTYV','A','0000','0002','VBAP','PSTYV','TVPT','PSTYV');
INSERT INTO DD05S VALUES ('VBAP','ABGRU','A','0000','0001','VBAP','MANDT','TVAG','MANDT');
INSERT INTO DD05S VALUES ('VBAP','ABGRU','A','0000','0002','VBAP','ABGRU','TVAG','ABGRU');
INSERT INTO DD05S VALUES ('VBAP','WERKS','A','0000','0001','VBAP','MANDT','T001W','MANDT');
INSERT INTO DD05S VALUES ('VBAP','WERKS','A','0000','0002','VBAP','WERKS','T001W','WERKS');
INSERT INTO DD05S VALUES ('VBAP','VRKME','A','0000','0001','VBAP','MANDT','T006','MANDT');
INSERT INTO DD05S VALUES ('VBAP','VRKME','A','0000','0002','VBAP','VRKME','T006','MSEHI');
INSERT INTO DD05S VALUES ('VBPA','VBELN','A','0000','0001','VBPA','MANDT','VBUK','MANDT');
INSERT INTO DD05S VALUES ('VBPA','VBELN','A','0000','0002','VBPA','VBELN','VBUK','VBELN');
INSERT INTO DD05S VALUES ('VBPA','POSNR','A','0000','0001','VBPA','MANDT','VBAP','MANDT');
INSERT INTO DD05S VALUES ('VBPA','POSNR','A','0000','0002','VBPA','VBELN','VBAP','VBELN');
INSERT INTO DD05S VALUES ('VBPA','KUNNR','A','0000','0001','VBPA','MANDT','KNA1','MANDT');
INSERT INTO DD05S VALUES ('VBPA','KUNNR','A','0000','0002','VBPA','KUNNR','KNA1','KUNNR');
INSERT INTO DD05S VALUES ('A004','KSCHL','A','0000','0001','A004','MANDT','T685','MANDT');
INSERT INTO DD05S VALUES ('A004','KSCHL','A','0000','0002','''A''',' ','T685','KVEWE');
INSERT INTO DD05S VALUES ('A004','KSCHL','A','0000','0003','A004','KAPPL','T685','KAPPL');
INSERT INTO DD05S VALUES ('A004','KSCHL','A','0000','0004','A004','KSCHL','T685','KSCHL');
INSERT INTO DD05S VALUES ('A004','MATNR','A','0000','0001','A004','MANDT','MARA','MANDT');
INSERT INTO DD05S VALUES ('A004','MATNR','A','0000','0002','A004','MATNR','MARA','MATNR');
INSERT INTO DD05S VALUES ('A005','KSCHL','A','0000','0001','A005','MANDT','T685','MANDT');
INSERT INTO DD05S VALUES ('A005','KSCHL','A','0000','0002','A',' ','T685','KVEWE');
INSERT INTO DD05S VALUES ('A005','KSCHL','A','0000','0003','A005','KAPPL','T685','KAPPL');
INSERT INTO DD05S VALUES ('A005','KSCHL','A','0000','0004','A005','KSCHL','T685','KSCHL');
INSERT INTO DD05S VALUES ('A005','KUNNR','A','0000','0001','A005','MANDT','KNA1','MANDT');
INSERT INTO DD05S VALUES ('A005','KUNNR','A','0000','0002','A005','KUNNR','KNA1','KUNNR');
INSERT INTO DD05S VALUES ('KONV','KSCHL','A','0000','0001','KONV','MANDT','T685','MANDT');
INSERT INTO DD05S VALUES ('KONV','KSCHL','A','0000','0002','''A''',' ','T685','KVEWE');
INSERT INTO DD05S VALUES ('KONV','KSCHL','A','0000','0003','*',' ','T685','KAPPL');
INSERT INTO DD05S VALUES ('KONV','KSCHL','A','0000','0004','KONV','KSCHL','T685','KSCHL');
INSERT INTO DD05S VALUES ('KONV','WAERS','A','0000','0001','KONV','MANDT','TCURC','MANDT');
INSERT INTO DD05S VALUES ('KONV','WAERS','A','0000','0002','KONV','WAERS','TCURC','WAERS');
INSERT INTO DD05S VALUES ('VBPA','PARVW','A','0000','0001','VBPA','MANDT','TPAR',' ');
INSERT INTO DD05S VALUES ('VBPA','PARVW','A','0000','0002','VBPA','PARVW','TPAR',' ');
INSERT INTO DD05S VALUES ('VBUP','LFSTA','A','0000','0001','VBUP','MANDT','TVAK','MANDT'); -- a member without header: not selected

-- Secondary indexes
INSERT INTO DD12L VALUES ('MARA','T','A','0000',' ','MARA~T'); -- a non-unique index
INSERT INTO DD12L VALUES ('KNA1','L','A','0000',' ','KNA1~L');
INSERT INTO DD12L VALUES ('VBAK','Z01','A','0000','X','VBAK~Z01'); -- a unique index with a descending member
INSERT INTO DD12L VALUES ('MAKT','T','A','0000',' ','MAKT~T');
INSERT INTO DD12L VALUES ('ZZOLD','001','A','0000',' ','ZZOLD~001'); -- index of an inactive table: not selected
INSERT INTO DD17S VALUES ('MARA','T','0001','A','0000','MTART',' ');
INSERT INTO DD17S VALUES ('KNA1','L','0001','A','0000','LAND1',' ');
INSERT INTO DD17S VALUES ('KNA1','L','0002','A','0000','PSTLZ',' ');
INSERT INTO DD17S VALUES ('VBAK','Z01','0001','A','0000','KUNNR',' ');
INSERT INTO DD17S VALUES ('VBAK','Z01','0002','A','0000','ERDAT','X');
INSERT INTO DD17S VALUES ('MAKT','T','0001','A','0000','SPRAS',' ');
INSERT INTO DD17S VALUES ('MAKT','T','0002','A','0000','MAKTG',' ');
INSERT INTO DD17S VALUES ('ZZOLD','001','0001','A','0000','MANDT',' '); -- index of an inactive table: not selected

-- Views
INSERT INTO DD25L VALUES ('MARAV','A','0000','V','MARA','D'); -- a database view over MARA and MAKT
INSERT INTO DD25L VALUES ('VBAKUK','A','0000','V','VBAK','D');
INSERT INTO DD25L VALUES ('V_TVKO','A','0000','C','TVKO','C'); -- a maintenance view: not extracted
INSERT INTO DD25L VALUES ('ZZOLDV','A','0000','V','ZZOLD','D'); -- root table inactive: not extracted
INSERT INTO DD25T VALUES ('MARAV','E','A','0000','Material Master: General Data with Short Texts');
INSERT INTO DD25T VALUES ('MARAV','D','A','0000','Materialstamm: Allgemeine Daten mit Kurztexten');
INSERT INTO DD25T VALUES ('VBAKUK','E','A','0000','Sales Document Header with Status');
INSERT INTO DD25T VALUES ('VBAKUK','D','A','0000','Verkaufsbelegkopf mit Status');
INSERT INTO DD25T VALUES ('V_TVKO','E','A','0000','Generated Table for View V_TVKO');
INSERT INTO DD25T VALUES ('V_TVKO','D','A','0000','Generierte Tabelle zu View V_TVKO');
INSERT INTO DD26S VALUES ('MARAV','MARA','A','0000','0001',' ',' ');
INSERT INTO DD26S VALUES ('MARAV','MAKT','A','0000','0002','MARA','MATNR');
INSERT INTO DD26S VALUES ('VBAKUK','VBAK','A','0000','0001',' ',' ');
INSERT INTO DD26S VALUES ('V_TVKO','TVKO','A','0000','0001',' ',' ');
INSERT INTO DD27S VALUES ('MARAV','A','0000','0001','MANDT','MARA','MANDT','X','MANDT');
INSERT INTO DD27S VALUES ('MARAV','A','0000','0002','MATNR','MARA','MATNR','X','MATNR');
INSERT INTO DD27S VALUES ('MARAV','A','0000','0003','SPRAS','MAKT','SPRAS','X','SPRAS');
INSERT INTO DD27S VALUES ('MARAV','A','0000','0004','MAKTX','MAKT','MAKTX',' ','MAKTX');
INSERT INTO DD27S VALUES ('MARAV','A','0000','0005','MTART','MARA','*',' ','MTART'); -- FIELDNAME *: a field of the base table, stored with the view field name
INSERT INTO DD27S VALUES ('MARAV','A','0000','0006','ZZNOFIELD','MARA','*',' ',' '); -- FIELDNAME * without such a base table field: skipped
INSERT INTO DD27S VALUES ('MARAV','A','0000','0007','.APPEND','MARA',' ',' ',' '); -- an irregular view field name: skipped
INSERT INTO DD27S VALUES ('MARAV','A','0000','0008','MEINS','MARA','MEINS',' ','MEINS');
INSERT INTO DD27S VALUES ('VBAKUK','A','0000','0001','MANDT','VBAK','MANDT','X','MANDT');
INSERT INTO DD27S VALUES ('VBAKUK','A','0000','0002','VBELN','VBAK','VBELN','X','VBELN_VA');
INSERT INTO DD27S VALUES ('VBAKUK','A','0000','0003','AUART','VBAK','AUART',' ','AUART');
INSERT INTO DD27S VALUES ('VBAKUK','A','0000','0004','ZZEMPTY','VBAK',' ',' ',' '); -- an empty FIELDNAME: skipped
INSERT INTO DD27S VALUES ('VBAKUK','A','0000','0005','KUNNR','VBAK','$KUNNR',' ','KUNAG'); -- an irregular base field name: skipped
INSERT INTO DD27S VALUES ('V_TVKO','A','0000','0001','MANDT','TVKO','MANDT','X','MANDT');

-- Application components: FI > FI-GL > FI-GL-GL, SD > SD-SLS, LO > LO-MD > LO-MD-MM and the edge cases
INSERT INTO DF14L VALUES ('HLA0006032','A','FI','19990101','20240101','46C',NULL);
INSERT INTO DF14L VALUES ('HLA0006034','A','FI-GL','19990101','20240101','46C',' ');
INSERT INTO DF14L VALUES ('HLA0006035','A','FI-GL-GL','19990101','20240101','46C',NULL); -- the third level of the FI chain
INSERT INTO DF14L VALUES ('HLA0009500','A','SD','19990101','20240101','46C',NULL);
INSERT INTO DF14L VALUES ('HLA0009510','A','SD-SLS','19990101','20240101','46C',NULL);
INSERT INTO DF14L VALUES ('HLA0009600','A','LO','19990101','20240101','46C',NULL);
INSERT INTO DF14L VALUES ('HLA0009610','A','LO-MD','19990101','20240101','46C',NULL);
INSERT INTO DF14L VALUES ('HLA0009620','A','LO-MD-MM','19990101','20240101','46C',NULL);
INSERT INTO DF14L VALUES ('HLA0009999','A','FI-XX-YY','19990101','20240101','46C',NULL); -- FI-XX does not exist: hangs under FI; no German text: filled with the position id
INSERT INTO DF14L VALUES ('HLA0009998','A','CA-XYZ-ABC','19990101','20240101','46C',NULL); -- no part of the chain exists: hangs under the root
INSERT INTO DF14L VALUES ('HLA0009997','A','ABCDEFGHIJ','19990101','20240101','46C',NULL); -- no hyphen and ten characters: hangs under the extra node
INSERT INTO DF14L VALUES ('HLA0009996','A','ABCDEFGHI','19990101','20240101','46C',NULL); -- no hyphen and nine characters: hangs under the root
INSERT INTO DF14L VALUES ('HLA0009995','A','-LEAD','19990101','20240101','46C',NULL); -- the only hyphen is the first character: no structure row
INSERT INTO DF14L VALUES ('HLA0009994','A','SD-OLD','19990101','20240101','46C','D'); -- SYNCH D (deleted by synchronisation): not selected
INSERT INTO DF14L VALUES ('HLA0009993','N','SD-NEW','19990101','20240101','46C',NULL); -- inactive: not selected
INSERT INTO DF14T VALUES ('E','HLA0006032','A','Financial Accounting');
INSERT INTO DF14T VALUES ('D','HLA0006032','A','Finanzwesen');
INSERT INTO DF14T VALUES ('E','HLA0006034','A','General Ledger Accounting');
INSERT INTO DF14T VALUES ('D','HLA0006034','A','Hauptbuchhaltung');
INSERT INTO DF14T VALUES ('E','HLA0006035','A','Basic Functions');
INSERT INTO DF14T VALUES ('D','HLA0006035','A','Grundfunktionen');
INSERT INTO DF14T VALUES ('E','HLA0009500','A','Sales and Distribution');
INSERT INTO DF14T VALUES ('D','HLA0009500','A','Vertrieb');
INSERT INTO DF14T VALUES ('E','HLA0009510','A','Sales');
INSERT INTO DF14T VALUES ('D','HLA0009510','A','Verkauf');
INSERT INTO DF14T VALUES ('E','HLA0009600','A','Logistics - General');
INSERT INTO DF14T VALUES ('D','HLA0009600','A','Logistik Allgemein');
INSERT INTO DF14T VALUES ('E','HLA0009610','A','Logistics Basic Data');
INSERT INTO DF14T VALUES ('D','HLA0009610','A','Logistik-Grunddaten');
INSERT INTO DF14T VALUES ('E','HLA0009620','A','Material Master');
INSERT INTO DF14T VALUES ('D','HLA0009620','A','Materialstamm');
INSERT INTO DF14T VALUES ('E','HLA0009999','A','Component with a missing parent');
INSERT INTO DF14T VALUES ('E','HLA0009998','A','Component without any ancestor');
INSERT INTO DF14T VALUES ('D','HLA0009998','A','Komponente ohne Vorfahren');
INSERT INTO DF14T VALUES ('E','HLA0009997','A','Ten-character id');
INSERT INTO DF14T VALUES ('D','HLA0009997','A','Zehnstellige Kennung');
INSERT INTO DF14T VALUES ('E','HLA0009996','A','Nine-character id');
INSERT INTO DF14T VALUES ('D','HLA0009996','A','Neunstellige Kennung');
INSERT INTO DF14T VALUES ('E','HLA0009995','A','Leading hyphen');
INSERT INTO DF14T VALUES ('D','HLA0009995','A','Führender Bindestrich');

-- Packages (development classes)
INSERT INTO TDEVC VALUES ('FBGL','SAP','SAP_APPL','HLA0006035',' ','SAP');
INSERT INTO TDEVC VALUES ('VA','SAP','SAP_APPL','HLA0009510',' ','SAP');
INSERT INTO TDEVC VALUES ('V05E','SAP','SAP_APPL','HLA0009510',' ','SAP');
INSERT INTO TDEVC VALUES ('MG','SAP','SAP_APPL','HLA0009620',' ','SAP');
INSERT INTO TDEVC VALUES ('SZAL','SAP','SAP_APPL','HLA0009600',' ','SAP');
INSERT INTO TDEVC VALUES ('ZZ_NOCOMP','SAP','SAP_APPL',' ',' ','SAP'); -- blank COMPONENT: hangs under the extra node ZZ|$$
INSERT INTO TDEVC VALUES ('ZZ_NOTEXT','SAP','SAP_APPL','HLA0009610',' ','SAP'); -- no German text: filled with the package name
INSERT INTO TDEVC VALUES ('ZZ_EMPTY','SAP','SAP_APPL','HLA0009510',' ','SAP'); -- owns no table, view or program: no node
INSERT INTO TDEVCT VALUES ('FBGL','E','General Ledger: Application');
INSERT INTO TDEVCT VALUES ('FBGL','D','Hauptbuch: Anwendung');
INSERT INTO TDEVCT VALUES ('VA','E','Application development R/3 sales');
INSERT INTO TDEVCT VALUES ('VA','D','Anwendungsentwicklung R/3 Verkauf');
INSERT INTO TDEVCT VALUES ('V05E','E','SD lists');
INSERT INTO TDEVCT VALUES ('V05E','D','Vertriebslisten');
INSERT INTO TDEVCT VALUES ('MG','E','Application development R/3 material master');
INSERT INTO TDEVCT VALUES ('MG','D','Anwendungsentwicklung R/3 Materialstamm');
INSERT INTO TDEVCT VALUES ('SZAL','E','Organizational units logistics');
INSERT INTO TDEVCT VALUES ('SZAL','D','Organisationseinheiten Logistik');
INSERT INTO TDEVCT VALUES ('ZZ_NOCOMP','E','Package without application component');
INSERT INTO TDEVCT VALUES ('ZZ_NOCOMP','D','Paket ohne Anwendungskomponente');
INSERT INTO TDEVCT VALUES ('ZZ_NOTEXT','E','Package text only in English');
INSERT INTO TDEVCT VALUES ('ZZ_EMPTY','E','Empty package'); -- its package has no node: skipped

-- Object directory
INSERT INTO TADIR VALUES ('R3TR','TABL','T000','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T001','FBGL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T002','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T005','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T005S','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T005T','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TCURC','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T006','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T134','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T077D','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T001W','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVKO','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVKOT','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVTW','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TSPA','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVKOV','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVAK','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVPT','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','TVAG','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','T685','V05E','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','KNA1','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','KNVV','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','MARA','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','MAKT','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','MARC','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','MVKE','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','VBAK','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','VBAP','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','VBUK','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','VBUP','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','VBPA','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','A004','V05E','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','A005','V05E','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','KONV','V05E','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','ZZBADKEY','ZZ_NOCOMP','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','KAPOL','V05E','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','SYST','SZAL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','VIEW','MARAV','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','VIEW','VBAKUK','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','VIEW','V_TVKO','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','PROG','SAPMV45A','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','PROG','SAPMM03M','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','PROG','RFBILA00','FBGL','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','PROG','RVKRED01','VA','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','FUGR','V05E','V05E','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','FUGR','MGMU','MG','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','FUGX','ZZFX','ZZ_NOTEXT','SAP','SAP','D');
INSERT INTO TADIR VALUES ('R3TR','TABL','ZZLOCAL',' ','DEVELOPER','DEV','E'); -- blank package: not selected
INSERT INTO TADIR VALUES ('R3TR','PROG','ZZLOCALPROG','  LOCAL','DEVELOPER','DEV','E'); -- package beginning with two blanks: not selected

-- Program and function group texts, function group texts of the library
INSERT INTO TRDIRT VALUES ('SAPMV45A','E','Sales Document Processing');
INSERT INTO TRDIRT VALUES ('SAPMV45A','D','Verkaufsbelegbearbeitung');
INSERT INTO TRDIRT VALUES ('SAPMM03M','E','Material Master Maintenance');
INSERT INTO TRDIRT VALUES ('SAPMM03M','D','Materialstammpflege');
INSERT INTO TRDIRT VALUES ('RFBILA00','E','Financial Statements');
INSERT INTO TRDIRT VALUES ('RFBILA00','D','Bilanz/GuV');
INSERT INTO TRDIRT VALUES ('V05E','E','SD Lists: Selection');
INSERT INTO TRDIRT VALUES ('V05E','D','Vertriebslisten: Selektion');
INSERT INTO TRDIRT VALUES ('MGMU','E','Material Master: Update');
INSERT INTO TRDIRT VALUES ('MGMU','D','Materialstamm: Verbuchung');
INSERT INTO TRDIRT VALUES ('RVKRED01','E','Credit Management: Blocked Documents'); -- program with no table use: not in the program tree
INSERT INTO TLIBT VALUES ('E','V05E','SD Lists: Selection');
INSERT INTO TLIBT VALUES ('D','V05E','Vertriebslisten: Selektion');
INSERT INTO TLIBT VALUES ('E','MGMU','Material Master: Update');
INSERT INTO TLIBT VALUES ('D','MGMU','Materialstamm: Verbuchung');

-- Transactions and their texts
INSERT INTO TSTC VALUES ('VA01','SAPMV45A','0101');
INSERT INTO TSTC VALUES ('VA02','SAPMV45A','0102');
INSERT INTO TSTC VALUES ('VA05','SAPLV05E','1000'); -- program SAPLV05E has no node: hangs under the function group V05E
INSERT INTO TSTC VALUES ('MM03','SAPMM03M','0060');
INSERT INTO TSTC VALUES ('F.01','RFBILA00','1000');
INSERT INTO TSTC VALUES ('ZZNOPROG',' ','0000'); -- no program: skipped
INSERT INTO TSTCT VALUES ('E','VA01','Create Sales Order');
INSERT INTO TSTCT VALUES ('D','VA01','Terminauftrag anlegen');
INSERT INTO TSTCT VALUES ('E','VA02','Change Sales Order');
INSERT INTO TSTCT VALUES ('D','VA02','Terminauftrag ändern');
INSERT INTO TSTCT VALUES ('E','VA05','List of Sales Orders');
INSERT INTO TSTCT VALUES ('D','VA05','Liste Aufträge');
INSERT INTO TSTCT VALUES ('E','MM03','Display Material');
INSERT INTO TSTCT VALUES ('D','MM03','Material anzeigen');
INSERT INTO TSTCT VALUES ('E','F.01','Financial Statements');
INSERT INTO TSTCT VALUES ('D','F.01','Bilanz');
INSERT INTO TSTCT VALUES ('E','ZZNOPROG','Transaction without program');
INSERT INTO TSTCT VALUES ('D','ZZNOPROG','Transaktion ohne Programm');

-- Tables used by programs
INSERT INTO D010TAB VALUES ('SAPMV45A','VBAK');
INSERT INTO D010TAB VALUES ('SAPMV45A','VBAP');
INSERT INTO D010TAB VALUES ('SAPMV45A','KNA1');
INSERT INTO D010TAB VALUES ('SAPMV45A','TVAK');
INSERT INTO D010TAB VALUES ('SAPMM03M','MARA');
INSERT INTO D010TAB VALUES ('SAPMM03M','MAKT');
INSERT INTO D010TAB VALUES ('SAPMM03M','MARC');
INSERT INTO D010TAB VALUES ('RFBILA00','T001');
INSERT INTO D010TAB VALUES ('SAPLV05E','VBAK'); -- a function-group program: hangs under the function group V05E
INSERT INTO D010TAB VALUES ('SAPLMGMU','MARA');
INSERT INTO D010TAB VALUES ('SAPLMGMU','MVKE');
INSERT INTO D010TAB VALUES ('SAPMV45A','SYST'); -- a structure: not selected
INSERT INTO D010TAB VALUES ('ZZUNKNOWN','KNA1'); -- a program missing from the object directory: not selected

-- Documentation lines of data elements (read only through the file-based extraction)
INSERT INTO DOKTL VALUES ('DE','KUNNR','E','E','0001','000001','U1','&DEFINITION&');
INSERT INTO DOKTL VALUES ('DE','KUNNR','E','E','0001','000002','AS','Key that uniquely identifies a <ZK>customer</> in the system.');
INSERT INTO DOKTL VALUES ('DE','KUNNR','E','E','0001','000003',' ',' ');
INSERT INTO DOKTL VALUES ('DE','KUNNR','E','E','0001','000004','U1','&USE&');
INSERT INTO DOKTL VALUES ('DE','KUNNR','E','E','0001','000005','AS','   ');
INSERT INTO DOKTL VALUES ('DE','KUNNR','D','E','0001','000001','U1','&DEFINITION&');
INSERT INTO DOKTL VALUES ('DE','KUNNR','D','E','0001','000002','AS','Schlüssel, der den <ZK>Kunden</> eindeutig identifiziert.');
INSERT INTO DOKTL VALUES ('DE','MATNR','E','E','0001','000001','U1','&DEFINITION&');
INSERT INTO DOKTL VALUES ('DE','MATNR','E','E','0001','000002','AS','Alphanumeric key that identifies the material <open tag');
INSERT INTO DOKTL VALUES ('DE','ZZ_UNUSED','E','E','0001','000001','U1','&DEFINITION&');
INSERT INTO DOKTL VALUES ('DE','ZZ_UNUSED','E','E','0001','000002','AS','Not extracted, so no description row takes this text.');

-- Physical tables with a few rows, for looking at source data
CREATE TABLE T000 (MANDT VARCHAR(3), MTEXT VARCHAR(35), ORT01 VARCHAR(35), MWAER VARCHAR(5), PRIMARY KEY (MANDT));
INSERT INTO T000 VALUES ('100','Demo client','Walldorf','EUR');
INSERT INTO T000 VALUES ('800','Training client','Walldorf','EUR');
CREATE TABLE T001 (MANDT VARCHAR(3), BUKRS VARCHAR(4), BUTXT VARCHAR(35), ORT01 VARCHAR(35), LAND1 VARCHAR(3), WAERS VARCHAR(5), SPRAS VARCHAR(1), PRIMARY KEY (MANDT, BUKRS));
INSERT INTO T001 VALUES ('100','1000','Demo Company','Frankfurt','DE','EUR','D');
INSERT INTO T001 VALUES ('100','3000','Demo Inc.','New York','US','USD','E');
CREATE TABLE T002 (SPRAS VARCHAR(1), LAISO VARCHAR(2), PRIMARY KEY (SPRAS));
INSERT INTO T002 VALUES ('D','DE');
INSERT INTO T002 VALUES ('E','EN');
INSERT INTO T002 VALUES ('F','FR');
CREATE TABLE T005 (MANDT VARCHAR(3), LAND1 VARCHAR(3), WAERS VARCHAR(5), SPRAS VARCHAR(1), PRIMARY KEY (MANDT, LAND1));
INSERT INTO T005 VALUES ('100','DE','EUR','D');
INSERT INTO T005 VALUES ('100','US','USD','E');
INSERT INTO T005 VALUES ('100','FR','EUR','F');
CREATE TABLE KNA1 (MANDT VARCHAR(3), KUNNR VARCHAR(10), LAND1 VARCHAR(3), NAME1 VARCHAR(35), ORT01 VARCHAR(35), PSTLZ VARCHAR(10), REGIO VARCHAR(3), KTOKD VARCHAR(4), ERDAT VARCHAR(8), ERNAM VARCHAR(12), LOEVM VARCHAR(1), SPRAS VARCHAR(1), PRIMARY KEY (MANDT, KUNNR));
INSERT INTO KNA1 VALUES ('100','0000001000','DE','Becker Berlin','Berlin','10115','11','KUNA','20230115','MEYER',' ','D');
INSERT INTO KNA1 VALUES ('100','0000001001','US','Lincoln Trading','Chicago','60601','IL','KUNA','20230301','SMITH',' ','E');
CREATE TABLE MARA (MANDT VARCHAR(3), MATNR VARCHAR(18), ERSDA VARCHAR(8), ERNAM VARCHAR(12), MTART VARCHAR(4), MEINS VARCHAR(3), BRGEW DECIMAL(13,3), NTGEW DECIMAL(13,3), GEWEI VARCHAR(3), ZZBUILTIN VARCHAR(8), ZZOLDDE VARCHAR(20), ZZGENDOM VARCHAR(12), ZZMISSDOM VARCHAR(12), PRIMARY KEY (MANDT, MATNR));
INSERT INTO MARA VALUES ('100','000000000000000100','20220510','MEYER','FERT','ST',12.5,11.8,'KG','00000042','legacy','ABC','X');
INSERT INTO MARA VALUES ('100','000000000000000200','20220511','MEYER','HAWA','PC',0.25,0.2,'KG','00000007',' ',' ',' ');
CREATE TABLE MAKT (MANDT VARCHAR(3), MATNR VARCHAR(18), SPRAS VARCHAR(1), MAKTX VARCHAR(40), MAKTG VARCHAR(40), PRIMARY KEY (MANDT, MATNR, SPRAS));
INSERT INTO MAKT VALUES ('100','000000000000000100','E','Pump housing','PUMP HOUSING');
INSERT INTO MAKT VALUES ('100','000000000000000100','D','Pumpengehäuse','PUMPENGEHÄUSE');
INSERT INTO MAKT VALUES ('100','000000000000000200','E','Screw M6','SCREW M6');
CREATE TABLE VBAK (MANDT VARCHAR(3), VBELN VARCHAR(10), ERDAT VARCHAR(8), ERZET VARCHAR(6), ERNAM VARCHAR(12), VBTYP VARCHAR(1), AUART VARCHAR(4), NETWR DECIMAL(15,2), WAERK VARCHAR(5), VKORG VARCHAR(4), VTWEG VARCHAR(2), SPART VARCHAR(2), KUNNR VARCHAR(10), KNUMV VARCHAR(10), ZZSTATUS VARCHAR(2), ZZCODE VARCHAR(10), PRIMARY KEY (MANDT, VBELN));
INSERT INTO VBAK VALUES ('100','0000004711','20240105','101500','MEYER','C','TA',1250.0,'EUR','1000','10','00','0000001000','0000009001','01','A');
CREATE TABLE VBAP (MANDT VARCHAR(3), VBELN VARCHAR(10), POSNR VARCHAR(6), MATNR VARCHAR(18), PSTYV VARCHAR(4), ABGRU VARCHAR(2), NETWR DECIMAL(15,2), WAERK VARCHAR(5), KWMENG DECIMAL(15,3), VRKME VARCHAR(3), WERKS VARCHAR(4), PRIMARY KEY (MANDT, VBELN, POSNR));
INSERT INTO VBAP VALUES ('100','0000004711','000010','000000000000000100','TAN',' ',1000.0,'EUR',4.0,'ST','1000');
INSERT INTO VBAP VALUES ('100','0000004711','000020','000000000000000200','TAN',' ',250.0,'EUR',100.0,'PC','1000');

-- The table pool KAPOL: key fields packed into VARKEY, the other fields into VARDATA as 16-bit units
-- (one character per unit, least significant byte first); DATALN counts the units. A004 and A005
-- each keep DATAB (DATS 8) and KNUMH (CHAR 10) in VARDATA: after its four header characters their
-- pool field description reads F8B10. No row is compressed and none has a length header.
CREATE TABLE KAPOL (TABNAME VARCHAR(10) NOT NULL, VARKEY VARCHAR(110) NOT NULL, DATALN SMALLINT, VARDATA BLOB, PRIMARY KEY (TABNAME, VARKEY));
INSERT INTO KAPOL VALUES ('A004','100V PR0010001000000000000000010099991231',18,X'320030003200340030003100300031003000300030003000300031003200330034003500');
INSERT INTO KAPOL VALUES ('A004','100V PR0010001000000000000000020020241231',18,X'320030003200340030003300300031003000300030003000300031003200330034003600');
INSERT INTO KAPOL VALUES ('A005','100V K005100010000000100000000000000000010099991231',18,X'320030003200340030003100310035003000300030003000300031003200340030003000');

COMMIT;
