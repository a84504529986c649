-- The document server's passwords are kept protected, a text longer than the password itself: the
-- company's two columns take what the point of sale's one takes, a password of up to 116 bytes
-- (characters, fewer when accented), so every password their old width held in clear fits protected.
ALTER TABLE KORDA_NFE.PARAMETROS MODIFY (EDOC_SENHA VARCHAR2(200), XML_SENHA VARCHAR2(200));
