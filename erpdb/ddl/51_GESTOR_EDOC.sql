-- The document server's batches: the number of each NF-e batch the server-mode manager posts, and
-- the point of sale's batch numbers of its NFC-e and of its coupons sent as NF-e.
CREATE SEQUENCE KORDA_NFE.SQ_NUMERO_LOTE START WITH 1 INCREMENT BY 1;
CREATE SEQUENCE KORDA_PDV.SQ_NUMERO_LOTE_NFCE START WITH 1 INCREMENT BY 1;
CREATE SEQUENCE KORDA_PDV.SQ_NUMERO_LOTE_NFE START WITH 1 INCREMENT BY 1;
