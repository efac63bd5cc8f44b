-- Sample E-Business Suite source: the application object library of a small payables and receivables area
-- read by the SQL extraction. Loaded after EBSSourceSchema.sql into bin/Samples/EBSSample.db at build time.
-- Rows that exist to exercise one behaviour of the extraction say so in a comment.
-- Languages: the application names are in English ('US') and German ('D'); XLE has a German name only,
-- CE (Cash Management) registers no table. Table ids are unique across the source, so the helper tables
-- below name a table by its TABLE_ID alone; column ids are TABLE_ID * 100 + the column's sequence.

BEGIN TRANSACTION;

INSERT INTO FND_APPLICATION VALUES
 (0,'FND','FND_TOP'),(101,'SQLGL','GL_TOP'),(200,'SQLAP','AP_TOP'),(222,'AR','AR_TOP'),(260,'CE','CE_TOP'),
 (204,'XLE','XLE_TOP');
INSERT INTO FND_APPLICATION_TL VALUES
 (0,'US','Application Object Library','US',NULL),(0,'D','Anwendungsobjektbibliothek','US',NULL),
 (101,'US','General Ledger','US',NULL),(101,'D','Hauptbuch','US',NULL),
 (200,'US','Payables','US','Supplier invoices and payments'),(200,'D','Kreditorenbuchhaltung','US',NULL),
 (222,'US','Receivables','US','Customer transactions and receipts'),(222,'D','Debitorenbuchhaltung','US',NULL),
 (260,'US','Cash Management','US',NULL),(260,'D','Cash-Management','US',NULL),
 -- no English name: its node reads "XLE"
 (204,'D','Rechtliche Einheiten','US',NULL);

-- ---- Registrations (application, table id, name, description) -------------------------------------------
INSERT INTO FND_TABLES (APPLICATION_ID,TABLE_ID,TABLE_NAME,USER_TABLE_NAME,TABLE_TYPE,DESCRIPTION) VALUES
 (0,20,'FND_CURRENCIES','Currencies','T','Currencies enabled for use at your site'),
 (0,21,'FND_USER','Users','T','Application users'),
 -- HZ_PARTIES is registered three times (ids 310, 320, 330): 330 is kept, 310 and 320 are dropped with
 -- their columns, keys and indexes
 (0,310,'HZ_PARTIES','Parties','T','Parties (old registration)'),
 (200,320,'HZ_PARTIES','Parties','T','Parties (payables registration)'),
 (222,330,'HZ_PARTIES','Parties','T','Information about parties such as organizations, people and groups'),
 (101,101,'GL_CODE_COMBINATIONS','Accounts','T','Account combinations'),
 (101,102,'GL_LEDGERS','Ledgers','T','Ledger definitions'),
 -- FND_CURRENCIES registered again by General Ledger with a lower id: dropped
 (101,15,'FND_CURRENCIES','Currencies','T','Currencies (general ledger registration)'),
 (200,201,'AP_SUPPLIERS','Suppliers','T','Supplier information'),
 (200,202,'AP_SUPPLIER_SITES_ALL','Supplier Sites','T','Supplier site information'),
 (200,203,'AP_INVOICES_ALL','Invoices','T','Detailed invoice records'),
 (200,204,'AP_INVOICE_LINES_ALL','Invoice Lines','T','Invoice lines'),
 (200,205,'AP_INVOICE_DISTRIBUTIONS_ALL','Invoice Distributions','T','Invoice distribution line information'),
 (200,206,'AP_CHECKS_ALL','Payments','T','Supplier payment data'),
 (200,207,'AP_INVOICE_PAYMENTS_ALL','Invoice Payments','T','Invoice payment records'),
 (200,208,'AP_PAYMENT_SCHEDULES_ALL','Payment Schedules','T','Scheduled payment information on invoices'),
 (200,209,'AP_TERMS','Payment Terms','T','Payment terms definitions'),
 (200,210,'AP_HOLDS_ALL','Holds','T','Invoice hold information'),
 -- registered without columns: the table goes again after the field step
 (200,211,'AP_INVOICES_INTERFACE','Invoice Interface','T','Open interface for invoices'),
 (222,221,'RA_CUSTOMER_TRX_ALL','Transactions','T','Header-level information about invoices, debit memos and credit memos'),
 (222,222,'RA_CUSTOMER_TRX_LINES_ALL','Transaction Lines','T','Invoice, debit memo and credit memo lines'),
 (222,223,'AR_PAYMENT_SCHEDULES_ALL','Payment Schedules','T','All transactions except adjustments and miscellaneous cash receipts'),
 (222,224,'AR_CASH_RECEIPTS_ALL','Receipts','T','Detailed receipt information'),
 (222,225,'AR_RECEIVABLE_APPLICATIONS_ALL','Applications','T','Accounting information for cash and credit memo applications'),
 (222,226,'HZ_CUST_ACCOUNTS','Customer Accounts','T','Customer account information'),
 (222,227,'RA_TERMS','Terms','T','Payment terms'),
 (222,228,'AR_RECEIPT_METHODS','Receipt Methods','T','Receipt methods'),
 (204,240,'XLE_ENTITY_PROFILES','Legal Entities','T','Legal entity profiles');

-- ---- Columns: (table id, sequence, name, type, width, nullable, precision, scale, description) ------------
CREATE TEMP TABLE SAMPLE_COLUMN (TABLE_ID, SEQ, NAME, TYPE, WIDTH, NULLABLE, PREC, SCALE, DESCRIPTION);
INSERT INTO SAMPLE_COLUMN VALUES
 (20,1,'CURRENCY_CODE','V',15,'N',NULL,NULL,'Currency code'),
 (20,2,'NAME','V',80,'Y',NULL,NULL,'Currency name'),
 (20,3,'PRECISION','N',22,'Y',1,0,'Maximum number of digits to the right of the decimal point'),
 (20,4,'ENABLED_FLAG','C',1,'N',NULL,NULL,NULL),
 (15,1,'CURRENCY_CODE','V',15,'N',NULL,NULL,'Currency code (general ledger registration)'),
 (15,2,'GL_ONLY_COLUMN','V',10,'Y',NULL,NULL,NULL),
 (21,1,'USER_ID','N',22,'N',15,0,'User identifier'),
 (21,2,'USER_NAME','V',100,'N',NULL,NULL,'Application user name'),
 (21,3,'START_DATE','D',7,'N',NULL,NULL,NULL),
 (21,4,'END_DATE','D',7,'Y',NULL,NULL,NULL),
 (310,1,'PARTY_ID','N',22,'N',15,0,NULL),
 (310,2,'OLD_PARTY_CODE','V',30,'Y',NULL,NULL,'Only in the old registration'),
 (320,1,'PARTY_ID','N',22,'N',15,0,NULL),
 (320,2,'AP_PARTY_FLAG','C',1,'Y',NULL,NULL,'Only in the payables registration'),
 (330,1,'PARTY_ID','N',22,'N',15,0,'Party identifier'),
 (330,2,'PARTY_NUMBER','V',30,'N',NULL,NULL,'Unique identification number for this party'),
 (330,3,'PARTY_NAME','V',360,'N',NULL,NULL,'Name of this party'),
 (330,4,'PARTY_TYPE','V',30,'N',NULL,NULL,'The party type can only be Person, Organization, Group or Relationship'),
 (101,1,'CODE_COMBINATION_ID','N',22,'N',15,0,'Key flexfield combination defining column'),
 (101,2,'CHART_OF_ACCOUNTS_ID','N',22,'N',15,0,NULL),
 (101,3,'SEGMENT1','V',25,'Y',NULL,NULL,'Key flexfield segment'),
 (101,4,'SEGMENT2','V',25,'Y',NULL,NULL,'Key flexfield segment'),
 (101,5,'ENABLED_FLAG','V',1,'N',NULL,NULL,NULL),
 (102,1,'LEDGER_ID','N',22,'N',15,0,'Ledger identifier'),
 (102,2,'NAME','V',30,'N',NULL,NULL,'Ledger name'),
 (102,3,'SHORT_NAME','V',20,'N',NULL,NULL,'Ledger short name'),
 (102,4,'CURRENCY_CODE','V',15,'N',NULL,NULL,NULL),
 (201,1,'VENDOR_ID','N',22,'N',15,0,'Supplier unique identifier'),
 (201,2,'VENDOR_NAME','V',240,'Y',NULL,NULL,'Supplier name'),
 (201,3,'SEGMENT1','V',30,'N',NULL,NULL,'Supplier number'),
 (201,4,'PARTY_ID','N',22,'N',15,0,'Party identifier'),
 (201,5,'CREATION_DATE','D',7,'Y',NULL,NULL,NULL),
 (202,1,'VENDOR_SITE_ID','N',22,'N',15,0,'Supplier site unique identifier'),
 (202,2,'VENDOR_ID','N',22,'N',15,0,'Supplier unique identifier'),
 (202,3,'VENDOR_SITE_CODE','V',15,'N',NULL,NULL,'Site code name'),
 (202,4,'ORG_ID','N',22,'Y',15,0,'Operating unit unique identifier'),
 (203,1,'INVOICE_ID','N',22,'N',15,0,'Invoice unique identifier'),
 (203,2,'VENDOR_ID','N',22,'Y',15,0,'Supplier unique identifier'),
 (203,3,'INVOICE_NUM','V',50,'N',NULL,NULL,'Invoice number'),
 (203,4,'VENDOR_SITE_ID','N',22,'Y',15,0,'Supplier site unique identifier'),
 (203,5,'INVOICE_CURRENCY_CODE','V',15,'N',NULL,NULL,'Currency code of the invoice'),
 -- a NUMBER without precision: width 22
 (203,6,'INVOICE_AMOUNT','N',22,'Y',NULL,NULL,'Invoice amount'),
 (203,7,'INVOICE_DATE','D',7,'Y',NULL,NULL,'Invoice date'),
 (203,8,'DESCRIPTION','V',240,'Y',NULL,NULL,NULL),
 (203,9,'ORG_ID','N',22,'Y',15,0,'Operating unit unique identifier'),
 -- the key (INVOICE_ID, LINE_NUMBER) is in the other order than the columns
 (204,1,'LINE_NUMBER','N',22,'N',15,0,'Invoice line number'),
 (204,2,'INVOICE_ID','N',22,'N',15,0,'Invoice unique identifier'),
 (204,3,'LINE_TYPE_LOOKUP_CODE','V',25,'N',NULL,NULL,'Line type'),
 (204,4,'AMOUNT','N',22,'Y',15,2,'Line amount'),
 (205,1,'INVOICE_DISTRIBUTION_ID','N',22,'N',15,0,'Invoice distribution identifier'),
 (205,2,'INVOICE_ID','N',22,'N',15,0,'Invoice identifier'),
 (205,3,'INVOICE_LINE_NUMBER','N',22,'N',15,0,'Invoice line number'),
 (205,4,'DIST_CODE_COMBINATION_ID','N',22,'N',15,0,'Accounting flexfield identifier for account'),
 (205,5,'AMOUNT','N',22,'Y',15,2,'Distribution amount'),
 (206,1,'CHECK_ID','N',22,'N',15,0,'Payment identifier'),
 (206,2,'VENDOR_ID','N',22,'Y',15,0,'Supplier identifier'),
 (206,3,'CHECK_NUMBER','N',22,'N',15,0,'Payment number'),
 (206,4,'AMOUNT','N',22,'N',15,2,'Payment amount'),
 (206,5,'PARTY_ID','N',22,'Y',15,0,'Party identifier'),
 (207,1,'INVOICE_PAYMENT_ID','N',22,'N',15,0,'Invoice payment identifier'),
 (207,2,'INVOICE_ID','N',22,'N',15,0,'Invoice identifier'),
 (207,3,'CHECK_ID','N',22,'N',15,0,'Payment identifier'),
 (207,4,'AMOUNT','N',22,'N',15,2,'Payment amount'),
 (208,1,'INVOICE_ID','N',22,'N',15,0,'Invoice identifier'),
 (208,2,'PAYMENT_NUM','N',22,'N',15,0,'Payment number'),
 (208,3,'DUE_DATE','D',7,'Y',NULL,NULL,'Due date'),
 (208,4,'AMOUNT_REMAINING','N',22,'Y',15,2,'Invoice amount remaining for payment'),
 (209,1,'TERM_ID','N',22,'N',15,0,'Term identifier'),
 (209,2,'NAME','V',50,'N',NULL,NULL,'Name of payment term'),
 (209,3,'DESCRIPTION','L',0,'Y',NULL,NULL,'Description of payment term'),
 (210,1,'HOLD_ID','N',22,'N',15,0,'Hold identifier'),
 (210,2,'INVOICE_ID','N',22,'N',15,0,'Invoice identifier'),
 (210,3,'HOLD_LOOKUP_CODE','V',25,'N',NULL,NULL,'Name of hold code'),
 (221,1,'CUSTOMER_TRX_ID','N',22,'N',15,0,'Invoice, debit memo, or credit memo identifier'),
 (221,2,'TRX_NUMBER','V',20,'N',NULL,NULL,'Transaction number'),
 (221,3,'BILL_TO_CUSTOMER_ID','N',22,'Y',15,0,'Bill-to customer'),
 (221,4,'INVOICE_CURRENCY_CODE','V',15,'Y',NULL,NULL,'Invoice currency'),
 (221,5,'TERM_ID','N',22,'Y',15,0,'Payment term'),
 (221,6,'TRX_DATE','D',7,'N',NULL,NULL,'Transaction date'),
 (222,1,'CUSTOMER_TRX_LINE_ID','N',22,'N',15,0,'Transaction line identifier'),
 (222,2,'CUSTOMER_TRX_ID','N',22,'N',15,0,'Transaction identifier'),
 (222,3,'LINE_NUMBER','N',22,'N',15,0,'Line number'),
 (222,4,'EXTENDED_AMOUNT','N',22,'Y',15,2,'Line amount'),
 (223,1,'PAYMENT_SCHEDULE_ID','N',22,'N',15,0,'Payment schedule identifier'),
 (223,2,'CUSTOMER_TRX_ID','N',22,'Y',15,0,'Transaction identifier'),
 (223,3,'CASH_RECEIPT_ID','N',22,'Y',15,0,'Receipt identifier'),
 (223,4,'AMOUNT_DUE_REMAINING','N',22,'Y',15,2,'Amount remaining'),
 (224,1,'CASH_RECEIPT_ID','N',22,'N',15,0,'Receipt identifier'),
 (224,2,'RECEIPT_NUMBER','V',30,'N',NULL,NULL,'Receipt number'),
 (224,3,'RECEIPT_METHOD_ID','N',22,'Y',15,0,'Receipt method'),
 (224,4,'AMOUNT','N',22,'N',15,2,'Receipt amount'),
 (225,1,'RECEIVABLE_APPLICATION_ID','N',22,'N',15,0,'Application identifier'),
 (225,2,'CASH_RECEIPT_ID','N',22,'Y',15,0,'Receipt identifier'),
 (225,3,'PAYMENT_SCHEDULE_ID','N',22,'N',15,0,'Payment schedule identifier'),
 (225,4,'AMOUNT_APPLIED','N',22,'Y',15,2,'Amount applied'),
 (226,1,'CUST_ACCOUNT_ID','N',22,'N',15,0,'Customer account identifier'),
 (226,2,'PARTY_ID','N',22,'N',15,0,'Party identifier'),
 (226,3,'ACCOUNT_NUMBER','V',30,'N',NULL,NULL,'Account number'),
 (227,1,'TERM_ID','N',22,'N',15,0,'Term identifier'),
 (227,2,'NAME','V',15,'N',NULL,NULL,'Term name'),
 (228,1,'RECEIPT_METHOD_ID','N',22,'N',15,0,'Receipt method identifier'),
 (228,2,'NAME','V',30,'N',NULL,NULL,'Receipt method name'),
 (240,1,'LEGAL_ENTITY_ID','N',22,'N',15,0,'Legal entity identifier'),
 (240,2,'NAME','V',240,'N',NULL,NULL,'Legal entity name'),
 (240,3,'PARTY_ID','N',22,'N',15,0,'Party identifier');
INSERT INTO FND_COLUMNS
 SELECT T.APPLICATION_ID, C.TABLE_ID, C.TABLE_ID * 100 + C.SEQ, C.NAME, C.NAME, C.SEQ, C.TYPE, C.WIDTH, C.NULLABLE,
        C.DESCRIPTION, C.PREC, C.SCALE
 FROM SAMPLE_COLUMN C JOIN FND_TABLES T ON T.TABLE_ID = C.TABLE_ID;

-- ---- Primary keys: (table id, key id, name, column, key sequence) ------------------------------------------
CREATE TEMP TABLE SAMPLE_PK (TABLE_ID, PK_ID, PK_NAME, COLUMN_NAME, SEQ);
INSERT INTO SAMPLE_PK VALUES
 (20,1,'FND_CURRENCIES_PK','CURRENCY_CODE',1),
 (15,1,'FND_CURRENCIES_PK','CURRENCY_CODE',1),
 (21,1,'FND_USER_PK','USER_ID',1),
 (310,1,'HZ_PARTIES_PK','PARTY_ID',1),
 (320,1,'HZ_PARTIES_PK','PARTY_ID',1),
 (330,1,'HZ_PARTIES_PK','PARTY_ID',1),
 (101,1,'GL_CODE_COMBINATIONS_PK','CODE_COMBINATION_ID',1),
 -- two keys, neither referenced: the greater id (2, SHORT_NAME) is the table's key
 (102,1,'GL_LEDGERS_PK','LEDGER_ID',1),
 (102,2,'GL_LEDGERS_SHORT_NAME_PK','SHORT_NAME',1),
 (201,1,'AP_SUPPLIERS_PK','VENDOR_ID',1),
 (202,1,'AP_SUPPLIER_SITES_PK','VENDOR_SITE_ID',1),
 -- the referenced key (1) wins over the unreferenced one with the greater id (2)
 (203,1,'AP_INVOICES_PK','INVOICE_ID',1),
 (203,2,'AP_INVOICES_NUM_PK','VENDOR_ID',1),
 (203,2,'AP_INVOICES_NUM_PK','INVOICE_NUM',2),
 (204,1,'AP_INVOICE_LINES_PK','INVOICE_ID',1),
 (204,1,'AP_INVOICE_LINES_PK','LINE_NUMBER',2),
 (205,1,'AP_INVOICE_DISTRIBUTIONS_PK','INVOICE_DISTRIBUTION_ID',1),
 (206,1,'AP_CHECKS_PK','CHECK_ID',1),
 (207,1,'AP_INVOICE_PAYMENTS_PK','INVOICE_PAYMENT_ID',1),
 (208,1,'AP_PAYMENT_SCHEDULES_PK','INVOICE_ID',1),
 (208,1,'AP_PAYMENT_SCHEDULES_PK','PAYMENT_NUM',2),
 (209,1,'AP_TERMS_PK','TERM_ID',1),
 -- a key not named like "%_PK": AP_HOLDS_ALL has no primary key
 (210,1,'AP_HOLDS_U1','HOLD_ID',1),
 (221,1,'RA_CUSTOMER_TRX_PK','CUSTOMER_TRX_ID',1),
 (222,1,'RA_CUSTOMER_TRX_LINES_PK','CUSTOMER_TRX_LINE_ID',1),
 (223,1,'AR_PAYMENT_SCHEDULES_PK','PAYMENT_SCHEDULE_ID',1),
 (224,1,'AR_CASH_RECEIPTS_PK','CASH_RECEIPT_ID',1),
 (225,1,'AR_RECEIVABLE_APPLICATIONS_PK','RECEIVABLE_APPLICATION_ID',1),
 (226,1,'HZ_CUST_ACCOUNTS_PK','CUST_ACCOUNT_ID',1),
 (227,1,'RA_TERMS_PK','TERM_ID',1),
 -- referenced by a foreign key but not named like "%_PK": that foreign key gives no relationship
 (228,1,'AR_RECEIPT_METHODS_U1','RECEIPT_METHOD_ID',1),
 (240,1,'XLE_ENTITY_PROFILES_PK','LEGAL_ENTITY_ID',1);
INSERT INTO FND_PRIMARY_KEYS
 SELECT DISTINCT T.APPLICATION_ID, P.TABLE_ID, P.PK_ID, P.PK_NAME, 'D', NULL
 FROM SAMPLE_PK P JOIN FND_TABLES T ON T.TABLE_ID = P.TABLE_ID;
INSERT INTO FND_PRIMARY_KEY_COLUMNS
 SELECT C.APPLICATION_ID, P.TABLE_ID, P.PK_ID, C.COLUMN_ID, P.SEQ
 FROM SAMPLE_PK P JOIN FND_COLUMNS C ON C.TABLE_ID = P.TABLE_ID AND C.COLUMN_NAME = P.COLUMN_NAME;

-- ---- Foreign keys: (child table id, key id, name, parent table id, parent key id, column, sequence) ----------
CREATE TEMP TABLE SAMPLE_FK (TABLE_ID, FK_ID, FK_NAME, PARENT_TABLE_ID, PARENT_PK_ID, COLUMN_NAME, SEQ);
INSERT INTO SAMPLE_FK VALUES
 (201,1,'AP_SUPPLIERS_FK1',330,1,'PARTY_ID',1),
 (202,1,'AP_SUPPLIER_SITES_FK1',201,1,'VENDOR_ID',1),
 (203,1,'AP_INVOICES_FK1',201,1,'VENDOR_ID',1),
 (203,2,'AP_INVOICES_FK2',202,1,'VENDOR_SITE_ID',1),
 (203,3,'AP_INVOICES_FK3',20,1,'INVOICE_CURRENCY_CODE',1),
 (204,1,'AP_INVOICE_LINES_FK1',203,1,'INVOICE_ID',1),
 -- two columns, paired with the key columns of the same sequence
 (205,1,'AP_INVOICE_DISTRIBUTIONS_FK1',204,1,'INVOICE_ID',1),
 (205,1,'AP_INVOICE_DISTRIBUTIONS_FK1',204,1,'INVOICE_LINE_NUMBER',2),
 (205,2,'AP_INVOICE_DISTRIBUTIONS_FK2',101,1,'DIST_CODE_COMBINATION_ID',1),
 (206,1,'AP_CHECKS_FK1',201,1,'VENDOR_ID',1),
 -- to a dropped registration of HZ_PARTIES: skipped
 (206,2,'AP_CHECKS_FK2',320,1,'PARTY_ID',1),
 (207,1,'AP_INVOICE_PAYMENTS_FK1',203,1,'INVOICE_ID',1),
 (207,2,'AP_INVOICE_PAYMENTS_FK2',206,1,'CHECK_ID',1),
 (208,1,'AP_PAYMENT_SCHEDULES_FK1',203,1,'INVOICE_ID',1),
 (210,1,'AP_HOLDS_FK1',203,1,'INVOICE_ID',1),
 -- from a dropped registration: skipped
 (310,1,'HZ_PARTIES_FK1',21,1,'PARTY_ID',1),
 (221,1,'RA_CUSTOMER_TRX_FK1',226,1,'BILL_TO_CUSTOMER_ID',1),
 (221,2,'RA_CUSTOMER_TRX_FK2',20,1,'INVOICE_CURRENCY_CODE',1),
 (221,3,'RA_CUSTOMER_TRX_FK3',227,1,'TERM_ID',1),
 (222,1,'RA_CUSTOMER_TRX_LINES_FK1',221,1,'CUSTOMER_TRX_ID',1),
 (223,1,'AR_PAYMENT_SCHEDULES_FK1',221,1,'CUSTOMER_TRX_ID',1),
 (223,2,'AR_PAYMENT_SCHEDULES_FK2',224,1,'CASH_RECEIPT_ID',1),
 (224,1,'AR_CASH_RECEIPTS_FK1',228,1,'RECEIPT_METHOD_ID',1),
 (225,1,'AR_RECEIVABLE_APPLICATIONS_FK1',224,1,'CASH_RECEIPT_ID',1),
 (225,2,'AR_RECEIVABLE_APPLICATIONS_FK2',223,1,'PAYMENT_SCHEDULE_ID',1),
 (226,1,'HZ_CUST_ACCOUNTS_FK1',330,1,'PARTY_ID',1),
 (240,1,'XLE_ENTITY_PROFILES_FK1',330,1,'PARTY_ID',1);
INSERT INTO FND_FOREIGN_KEYS
 SELECT DISTINCT T.APPLICATION_ID, F.TABLE_ID, F.FK_ID, F.FK_NAME, P.APPLICATION_ID, F.PARENT_TABLE_ID,
        F.PARENT_PK_ID, NULL
 FROM SAMPLE_FK F JOIN FND_TABLES T ON T.TABLE_ID = F.TABLE_ID JOIN FND_TABLES P ON P.TABLE_ID = F.PARENT_TABLE_ID;
INSERT INTO FND_FOREIGN_KEY_COLUMNS
 SELECT C.APPLICATION_ID, F.TABLE_ID, F.FK_ID, C.COLUMN_ID, F.SEQ
 FROM SAMPLE_FK F JOIN FND_COLUMNS C ON C.TABLE_ID = F.TABLE_ID AND C.COLUMN_NAME = F.COLUMN_NAME;

-- ---- Indexes: (table id, index id, name, unique, column, sequence) ---------------------------------------
CREATE TEMP TABLE SAMPLE_INDEX (TABLE_ID, INDEX_ID, INDEX_NAME, UNIQUENESS, COLUMN_NAME, SEQ);
INSERT INTO SAMPLE_INDEX VALUES
 (20,1,'FND_CURRENCIES_U1','Y','CURRENCY_CODE',1),
 (15,1,'FND_CURRENCIES_GL_U1','Y','CURRENCY_CODE',1),
 (310,1,'HZ_PARTIES_OLD_N1','N','OLD_PARTY_CODE',1),
 (330,1,'HZ_PARTIES_U1','Y','PARTY_ID',1),
 (330,2,'HZ_PARTIES_U2','Y','PARTY_NUMBER',1),
 (201,1,'AP_SUPPLIERS_U1','Y','VENDOR_ID',1),
 (201,2,'AP_SUPPLIERS_U2','Y','SEGMENT1',1),
 (203,1,'AP_INVOICES_U1','Y','INVOICE_ID',1),
 (203,2,'AP_INVOICES_U2','Y','VENDOR_ID',1),
 (203,2,'AP_INVOICES_U2','Y','INVOICE_NUM',2),
 (203,2,'AP_INVOICES_U2','Y','ORG_ID',3),
 (203,3,'AP_INVOICES_N1','N','VENDOR_SITE_ID',1),
 (204,1,'AP_INVOICE_LINES_U1','Y','INVOICE_ID',1),
 (204,1,'AP_INVOICE_LINES_U1','Y','LINE_NUMBER',2),
 (221,1,'RA_CUSTOMER_TRX_U1','Y','CUSTOMER_TRX_ID',1),
 (221,2,'RA_CUSTOMER_TRX_N1','N','TRX_NUMBER',1),
 (224,1,'AR_CASH_RECEIPTS_U1','Y','CASH_RECEIPT_ID',1);
INSERT INTO FND_INDEXES
 SELECT DISTINCT T.APPLICATION_ID, I.TABLE_ID, I.INDEX_ID, I.INDEX_NAME, I.UNIQUENESS, NULL
 FROM SAMPLE_INDEX I JOIN FND_TABLES T ON T.TABLE_ID = I.TABLE_ID;
INSERT INTO FND_INDEX_COLUMNS
 SELECT C.APPLICATION_ID, I.TABLE_ID, I.INDEX_ID, C.COLUMN_ID, I.SEQ
 FROM SAMPLE_INDEX I JOIN FND_COLUMNS C ON C.TABLE_ID = I.TABLE_ID AND C.COLUMN_NAME = I.COLUMN_NAME;

DROP TABLE SAMPLE_COLUMN;
DROP TABLE SAMPLE_PK;
DROP TABLE SAMPLE_FK;
DROP TABLE SAMPLE_INDEX;
COMMIT;
